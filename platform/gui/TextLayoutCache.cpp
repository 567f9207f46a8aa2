#include "platform/gui/TextLayoutCache.h"

#include "platform/gui/TextLayoutContext.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace VSTGUI
{
namespace
{
// The length of the well-formed UTF-8 character at the start of bytes and its code point; length
// 0 for a byte that starts none (overlong forms, surrogates and values beyond Unicode included).
std::pair<size_t, uint32_t> decode (std::string_view bytes)
{
    const auto lead = static_cast<unsigned char> (bytes[0]);
    if (lead < 0x80)
        return { 1, lead };
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    uint32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char> (k < bytes.size() ? bytes[k] : 0);
        if ((next & 0xC0) != 0x80)
            return { 0, 0 };
        c = (c << 6) | (next & 0x3F);
    }
    const bool malformed = (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)))
                        || (length == 4 && (c < 0x10000 || c > 0x10FFFF));
    return { malformed ? 0 : length, c };
}

// Control characters and the line and paragraph separators would break the line: they are left out.
bool isLeftOut (uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Calls visit (bytes, drawn) for each character of text, with what of it is drawn: a byte that
// starts no UTF-8 character becomes U+FFFD, a left-out character nothing.
template <typename Visit>
void forEachCharacter (const std::string& text, Visit visit)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto [length, c] = decode (std::string_view (text).substr (i));
        if (length == 0)
        {
            visit (std::string_view ("\xEF\xBF\xBD"));
            ++i;
            continue;
        }
        visit (isLeftOut (c) ? std::string_view() : std::string_view (text).substr (i, length));
        i += length;
    }
}

std::string drawableText (const std::string& text)
{
    std::string drawn;
    drawn.reserve (text.size());
    forEachCharacter (text, [&] (std::string_view shown) { drawn += shown; });
    return drawn;
}

// The logical width of each character of the laid-out line, in Pango units, in text order.
std::vector<int> characterWidths (PangoLayout* layout)
{
    const char* drawn = pango_layout_get_text (layout);
    std::vector<int> widths (size_t (g_utf8_strlen (drawn, -1)), 0);
    PangoLayoutLine* line = pango_layout_get_line_readonly (layout, 0);
    for (GSList* item = line != nullptr ? line->runs : nullptr; item != nullptr; item = item->next)
    {
        auto* run = static_cast<PangoGlyphItem*> (item->data);
        const char* start = drawn + run->item->offset;
        pango_glyph_string_get_logical_widths (run->glyphs, start, run->item->length, run->item->analysis.level,
                                               widths.data() + g_utf8_pointer_to_offset (drawn, start));
    }
    return widths;
}
}

TextLayoutCache::TextLayoutCache (const PangoFontDescription* lineFont)
    : font (pango_font_description_copy (lineFont)), attributes (pango_attr_list_new())
{
    // Without pair kerning Latin text keeps the advance widths of the font's own glyphs, which
    // the editors' layouts and pictures were made with.
    pango_attr_list_insert (attributes, pango_attr_font_features_new ("kern 0"));
}

TextLayoutCache::~TextLayoutCache()
{
    for (auto& line : lines)
        g_object_unref (line.second);
    pango_attr_list_unref (attributes);
    pango_font_description_free (font);
}

PangoLayout* TextLayoutCache::layoutFor (const std::string& text)
{
    if (auto found = linesByText.find (text); found != linesByText.end())
    {
        lines.splice (lines.begin(), lines, found->second);
        return found->second->second;
    }
    PangoContext* context = TextLayoutContext::get();
    if (context == nullptr)
        return nullptr;
    if (lines.size() >= capacity)
    {
        linesByText.erase (lines.back().first);
        g_object_unref (lines.back().second);
        lines.pop_back();
    }
    PangoLayout* layout = pango_layout_new (context);
    pango_layout_set_font_description (layout, font);
    pango_layout_set_attributes (layout, attributes);
    const std::string drawn = drawableText (text);
    pango_layout_set_text (layout, drawn.data(), int (drawn.size()));
    lines.emplace_front (text, layout);
    linesByText.emplace (text, lines.begin());
    return layout;
}

std::vector<double> TextLayoutCache::caretOffsets (const std::string& text)
{
    std::vector<double> offsets { 0 };
    PangoLayout* layout = layoutFor (text);
    const std::vector<int> widths = layout != nullptr ? characterWidths (layout) : std::vector<int>();
    size_t drawnIndex = 0;
    int along = 0;
    // A character that is not drawn takes no width; one drawn is one character of the line.
    forEachCharacter (text, [&] (std::string_view shown) {
        if (! shown.empty() && drawnIndex < widths.size())
            along += widths[drawnIndex++];
        offsets.push_back (along / double (PANGO_SCALE));
    });
    return offsets;
}

} // namespace VSTGUI
