#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
/**
    The process's decoded PNG pictures: each file is decoded once and its pixels shared, never
    written again, by every bitmap that loads it, for as long as a user keeps them. Every editor
    is a user from its creation to its destruction, so an editor opened again, or another
    instance's, decodes nothing, and once the last editor is gone no picture is kept (a plug-in
    unloaded leaves nothing behind). Without a user each load decodes a picture of its own.

    A file is known by its path and by its device, inode, size and modification and change times:
    a picture replaced on disk is decoded again. Users and loads may come from any thread.

        DecodedBitmaps::User keep;
        cairo_surface_t* pixels = DecodedBitmaps::load (folder + "/DottedPlasticKnob.png");
        ...
        cairo_surface_destroy (pixels);
*/
class DecodedBitmaps
{
public:
    /** Keeps the decoded pictures while it lives. */
    class User
    {
    public:
        User();
        ~User();
        User (const User&) = delete;
        User& operator= (const User&) = delete;
    };

    /** The picture of the regular PNG file at path, a reference the caller destroys; null when
        the file is missing, not a regular file or not a readable PNG. */
    static cairo_surface_t* load (const std::string& path);
};

} // namespace VSTGUI
