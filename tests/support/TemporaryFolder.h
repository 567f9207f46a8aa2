#pragma once

#include <string>

/**
    A fresh folder below the system's temporary folder, removed with all it holds at the end, for
    tests that write real files:

        TemporaryFolder folder;
        writeFileBytes (folder / "bank.json", "{}");
*/
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    /** The folder's path, or the path of name inside it. */
    const std::string& path() const noexcept                 { return folder; }
    std::string operator/ (const std::string& name) const    { return folder + "/" + name; }

private:
    std::string folder;
};
