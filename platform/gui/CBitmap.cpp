/*
 * Loads bitmaps by plain resource name from one folder shared by all of them. That folder is the
 * one set with setResourceFolder, held in a function-local static. When that is empty, it is the
 * Resources folder worked out from the path of the module holding this code, looked up again on
 * each call.
 */
#include "platform/gui/CBitmap.h"

#include <cstdlib>
#include <dlfcn.h>

namespace VSTGUI
{
namespace
{
std::string& resourceFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string bundleResourceFolder()
{
    Dl_info info {};
    // dladdr on a function of this module gives the file the module was loaded from; when that
    // fails the folder is empty.
    if (dladdr (reinterpret_cast<void*> (&bundleResourceFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return CBitmap::resourceFolderOfModule (info.dli_fname);
}

// Resource names are plain file names: anything that could leave the folder is refused.
bool isPlainName (const char* name)
{
    if (name == nullptr || *name == 0)
        return false;
    std::string text (name);
    return text.find ('/') == std::string::npos && text != "." && text != "..";
}
}

CBitmap::CBitmap (const char* resourceName)
{
    if (isPlainName (resourceName))
        platformBitmap = IPlatformBitmap::createFromPNG (getResourceFolder() + "/" + resourceName);
}

CBitmap::~CBitmap()
{
    if (platformBitmap != nullptr)
        platformBitmap->forget();
}

CCoord CBitmap::getWidth() const
{
    return platformBitmap ? platformBitmap->getPixelSize().x / platformBitmap->getScaleFactor() : 0;
}

CCoord CBitmap::getHeight() const
{
    return platformBitmap ? platformBitmap->getPixelSize().y / platformBitmap->getScaleFactor() : 0;
}

std::string CBitmap::resourceFolderOfModule (const char* loadedFile)
{
    // realpath follows links and allocates its result, which is copied and then released with
    // free.
    char* resolved = loadedFile != nullptr ? realpath (loadedFile, nullptr) : nullptr;
    if (resolved == nullptr)
        return {};
    std::string path (resolved);
    std::free (resolved);
    // For /a/Contents/<architecture>-linux/<name>.so the two passes cut /<name>.so and then
    // /<architecture>-linux, leaving /a/Contents.
    for (int level = 0; level < 2; ++level)
    {
        const auto slash = path.rfind ('/');
        if (slash == std::string::npos)
            return {};
        path.erase (slash);
    }
    return path + "/Resources";
}

void CBitmap::setResourceFolder (const std::string& folder)
{
    resourceFolderOverride() = folder;
}

std::string CBitmap::getResourceFolder()
{
    return resourceFolderOverride().empty() ? bundleResourceFolder() : resourceFolderOverride();
}

} // namespace VSTGUI
