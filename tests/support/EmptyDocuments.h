#pragma once

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>

/** Points the documents folder at an empty temporary one (folder / "docs"), so that no user bank
    or response plays a part: a new core starts from the built-in bank. */
struct EmptyDocuments
{
    EmptyDocuments()
    {
        std::filesystem::create_directories (folder / "config");
        std::filesystem::create_directories (folder / "docs");
        writeFileBytes (folder / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (folder / "docs") + "\"\n");
        setenv ("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    ~EmptyDocuments() { unsetenv ("XDG_CONFIG_HOME"); }

    EmptyDocuments (const EmptyDocuments&) = delete;
    EmptyDocuments& operator= (const EmptyDocuments&) = delete;

    TemporaryFolder folder;
};
