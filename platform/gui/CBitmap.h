#pragma once

#include "platform/gui/IPlatformBitmap.h"

#include <string>

namespace VSTGUI
{
/**
    A picture loaded by resource name from the bundle's Contents/Resources folder (or from the
    folder set with setResourceFolder). A bitmap whose file is missing or broken still exists:
    it has no platform bitmap, measures 0 by 0 and draws nothing.
*/
class CBitmap : public CBaseObject
{
public:
    explicit CBitmap (const char* resourceName);
    ~CBitmap() override;

    /** Size in points: pixels divided by the platform bitmap's scale factor. */
    CCoord getWidth() const;
    CCoord getHeight() const;
    bool isLoaded() const                           { return platformBitmap != nullptr; }
    IPlatformBitmap* getPlatformBitmap() const      { return platformBitmap; }

    /** The Contents/Resources folder of the bundle whose binary, Contents/<architecture>-linux/
        <name>.so, was loaded from loadedFile. A VST2 host loads it through a link outside the
        bundle, so the link is followed first; empty when the file cannot be resolved. */
    static std::string resourceFolderOfModule (const char* loadedFile);
    /** The folder resources are read from; empty restores the bundle's own. */
    static void setResourceFolder (const std::string& folder);
    static std::string getResourceFolder();

private:
    IPlatformBitmap* platformBitmap = nullptr;
};

} // namespace VSTGUI
