#pragma once

#include "platform/gui/CBitmap.h"

#include <string>

/**
    Points CBitmap at the editor's bitmaps as the build draws them (the same files the plug-in
    bundle carries in Contents/Resources), for as long as it lives:

        BundleBitmaps bitmaps;
        auto* knob = new VSTGUI::CBitmap ("DottedPlasticKnob.png");
*/
struct BundleBitmaps
{
    BundleBitmaps()                 { VSTGUI::CBitmap::setResourceFolder (folder()); }
    ~BundleBitmaps()                { VSTGUI::CBitmap::setResourceFolder (""); }
    BundleBitmaps (const BundleBitmaps&) = delete;
    BundleBitmaps& operator= (const BundleBitmaps&) = delete;

    static std::string folder()     { return VELTO_BITMAP_FOLDER; }
};
