/*
 * Checks two parts of CBitmap: finding a plug-in's Resources folder from its shared object, even
 * through a symbolic link, and the sharing of decoded picture surfaces. A surface decoded from a
 * file is handed to later bitmaps of that file while a VSTGUIEditorInterface exists. It is decoded
 * again when the file is replaced, and released once the last editor goes. Pictures are written
 * with cairo and read back by their first pixel.
 */
#include "platform/gui/CBitmap.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <memory>

using namespace VSTGUI;

TEST (CBitmap, ResourcesAreFoundFromTheBundleALinkLeadsTo)
{
    TemporaryFolder folder;
    const std::string contents = folder / "Velto.vst3/Contents";
    // A bundle laid out as Velto.vst3/Contents/x86_64-linux, with a link to its .so from a .vst
    // folder outside it.
    std::filesystem::create_directories (contents + "/x86_64-linux");
    std::filesystem::create_directories (folder / ".vst");
    writeFileBytes (contents + "/x86_64-linux/Velto.so", "binary");
    std::filesystem::create_symlink (contents + "/x86_64-linux/Velto.so", folder / ".vst/Velto.so");
    // canonical resolves any links in the temporary folder's own path, so the expected string
    // matches a result reached by resolving the .so's link.
    const std::string expected = std::filesystem::canonical (contents).string() + "/Resources";

    EXPECT_EQ (CBitmap::resourceFolderOfModule ((contents + "/x86_64-linux/Velto.so").c_str()), expected);
    EXPECT_EQ (CBitmap::resourceFolderOfModule ((folder / ".vst/Velto.so").c_str()), expected);
    // A missing module and a null path both give an empty string.
    EXPECT_EQ (CBitmap::resourceFolderOfModule ((folder / ".vst/Missing.so").c_str()), "");
    EXPECT_EQ (CBitmap::resourceFolderOfModule (nullptr), "");
}

namespace
{
/** A 2 by 2 picture of one colour, written beside the file's place and moved in, as an installer replaces a file. */
void writePicture (const std::string& path, double red, double green, double blue)
{
    cairo_surface_t* picture = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* cr = cairo_create (picture);
    cairo_set_source_rgb (cr, red, green, blue);
    cairo_paint (cr);
    cairo_destroy (cr);
    cairo_surface_write_to_png (picture, (path + ".new").c_str());
    cairo_surface_destroy (picture);
    std::filesystem::rename (path + ".new", path);
}

/** The pixels a bitmap of the resource draws, with a reference of the caller's. */
cairo_surface_t* pixelsOf (const char* name)
{
    SharedPointer<CBitmap> bitmap;
    // adopt takes over the reference new gives, so the bitmap is released on return; the extra
    // surface reference keeps the pixels alive for the caller, who must destroy it.
    bitmap.adopt (new CBitmap (name));
    return bitmap->isLoaded() ? cairo_surface_reference (bitmap->getPlatformBitmap()->getSurface()) : nullptr;
}

uint8_t firstRed (cairo_surface_t* pixels)
{
    cairo_surface_flush (pixels);
    // Flushing lets cairo finish pending drawing before the raw read; in ARGB32 each pixel is one
    // native 32-bit word with red in bits 16 to 23, so full red reads 255.
    return uint8_t (reinterpret_cast<const uint32_t*> (cairo_image_surface_get_data (pixels))[0] >> 16);
}
}

TEST (CBitmap, AFileIsDecodedOnceWhileAnEditorLivesAgainWhenReplacedAndNotKeptAfterTheLastEditor)
{
    TemporaryFolder folder;
    writePicture (folder / "Knob.png", 1, 0, 0);
    CBitmap::setResourceFolder (folder.path());
    auto firstEditor = std::make_unique<VSTGUIEditorInterface>();

    cairo_surface_t* decoded = pixelsOf ("Knob.png");
    ASSERT_NE (decoded, nullptr);
    EXPECT_EQ (firstRed (decoded), 255);
    cairo_surface_t* again = pixelsOf ("Knob.png");
    // A pointer-equal surface means the first decode was handed back even though that bitmap was
    // already released.
    EXPECT_EQ (again, decoded) << "a second bitmap of the file, after the first was dropped, decoded it again";
    cairo_surface_destroy (again);

    // Another instance's editor keeps them when the first goes.
    auto secondEditor = std::make_unique<VSTGUIEditorInterface>();
    firstEditor.reset();
    again = pixelsOf ("Knob.png");
    EXPECT_EQ (again, decoded);
    cairo_surface_destroy (again);

    writePicture (folder / "Knob.png", 0, 0, 1);
    cairo_surface_t* replaced = pixelsOf ("Knob.png");
    ASSERT_NE (replaced, nullptr);
    // The replaced file must be decoded again into a new surface whose first pixel is blue, red 0.
    EXPECT_NE (replaced, decoded);
    EXPECT_EQ (firstRed (replaced), 0);

    secondEditor.reset();
    // Only this test's own references are left.
    EXPECT_EQ (cairo_surface_get_reference_count (decoded), 1u);
    EXPECT_EQ (cairo_surface_get_reference_count (replaced), 1u);
    cairo_surface_destroy (decoded);
    cairo_surface_destroy (replaced);
    // Clearing the folder keeps later tests from loading pictures from this test's folder.
    CBitmap::setResourceFolder ("");
}
