/*
 * Checks that each TemporaryFolder is a distinct, empty directory that goes away with everything
 * in it, even after its own write permission is removed. Also checks that file bytes, NUL and
 * CR/LF included, read back exactly, and that writing into a missing folder throws.
 */
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST (TemporaryFolder, IsAnEmptyFolderOfItsOwnThatGoesWithAllItHolds)
{
    std::string kept;
    {
        TemporaryFolder folder, other;
        kept = folder.path();
        EXPECT_NE (folder.path(), other.path());
        EXPECT_TRUE (std::filesystem::is_directory (kept));
        EXPECT_TRUE (std::filesystem::is_empty (kept));
        EXPECT_EQ (folder / "a", kept + "/a");

        std::filesystem::create_directories (folder / "inner/deeper");
        writeFileBytes (folder / "inner/deeper/file", "x");
        // Taking write permission away checks that the destructor restores it before removing
        // anything.
        std::filesystem::permissions (kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    EXPECT_FALSE (std::filesystem::exists (kept));
}

TEST (FileBytes, WrittenBytesReadBackWhole)
{
    TemporaryFolder folder;
    const std::string path = folder / "bytes";

    // The explicit length keeps the embedded NUL.
    writeFileBytes (path, std::string ("a\0\r\n", 4));
    EXPECT_EQ (readFileBytes (path), (std::vector<uint8_t> { 'a', 0, '\r', '\n' }));

    writeFileBytes (path, std::vector<uint8_t> { 0xFF });
    EXPECT_EQ (readFileBytes (path), std::vector<uint8_t> { 0xFF });

    writeFileBytes (path, std::string());
    EXPECT_TRUE (readFileBytes (path).empty());
}

TEST (FileBytes, MissingPlacesReadEmptyAndRefuseWrites)
{
    TemporaryFolder folder;
    EXPECT_TRUE (readFileBytes (folder / "missing").empty());
    // Missing parent folders are not created.
    EXPECT_THROW (writeFileBytes (folder / "missing/file", "x"), std::runtime_error);
}
