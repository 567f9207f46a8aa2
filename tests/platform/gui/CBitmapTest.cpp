#include "platform/gui/CBitmap.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VSTGUI;

TEST (CBitmap, ResourcesAreFoundFromTheBundleALinkLeadsTo)
{
    TemporaryFolder folder;
    const std::string contents = folder / "Velto.vst3/Contents";
    std::filesystem::create_directories (contents + "/x86_64-linux");
    std::filesystem::create_directories (folder / ".vst");
    writeFileBytes (contents + "/x86_64-linux/Velto.so", "binary");
    std::filesystem::create_symlink (contents + "/x86_64-linux/Velto.so", folder / ".vst/Velto.so");
    const std::string expected = std::filesystem::canonical (contents).string() + "/Resources";

    EXPECT_EQ (CBitmap::resourceFolderOfModule ((contents + "/x86_64-linux/Velto.so").c_str()), expected);
    EXPECT_EQ (CBitmap::resourceFolderOfModule ((folder / ".vst/Velto.so").c_str()), expected);
    EXPECT_EQ (CBitmap::resourceFolderOfModule ((folder / ".vst/Missing.so").c_str()), "");
    EXPECT_EQ (CBitmap::resourceFolderOfModule (nullptr), "");
}
