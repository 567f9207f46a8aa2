#include "support/TextLayoutCounter.h"

#include <pango/pango.h>

#include <dlfcn.h>

namespace
{
size_t made = 0;
}

size_t textLayoutsMade()
{
    return made;
}

// Stands in for Pango's own, which it calls: the kit gives every line it lays out through here.
extern "C" void pango_layout_set_text (PangoLayout* layout, const char* text, int length)
{
    using SetText = void (*) (PangoLayout*, const char*, int);
    static const auto pangos = reinterpret_cast<SetText> (dlsym (RTLD_NEXT, "pango_layout_set_text"));
    ++made;
    pangos (layout, text, length);
}
