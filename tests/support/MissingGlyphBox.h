#pragma once

#include "platform/gui/CFontDesc.h"

#include <string>

/**
    The first character of UTF-8 text that the kit draws as the missing-glyph box, empty when
    there is none. Each character is drawn alone, large, black on white; it is the box when its
    ink has the size of the ink of a code point no font has (U+0378 in the basic plane, U+10FFFD
    beyond it) and covers that ink's outline, so both a font's own empty box and Pango's box
    with the code written inside are found.
*/
std::string firstMissingGlyph (const std::string& text, const std::string& family = "Arial",
                               VSTGUI::int32 style = VSTGUI::kNormalFace);
