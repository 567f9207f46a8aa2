#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/velto-test-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder");

    folder = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // A test may have taken the folder's own permissions away; without them nothing in it can go.
    std::error_code ignored;
    std::filesystem::permissions (folder, std::filesystem::perms::owner_all,
                                  std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all (folder, ignored);
}
