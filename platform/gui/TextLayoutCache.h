#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace VSTGUI
{
/**
    Lines of text laid out in one font (TextLayoutContext), kept by text, so that a view drawn
    again lays nothing out again. Text is laid out as a desktop shows it: bytes that are not UTF-8
    become U+FFFD, and control characters (line feeds, tabs, ...) and line separators are left
    out, so they never draw. Beyond a fixed count the line asked for longest ago is dropped.
*/
class TextLayoutCache
{
public:
    static constexpr size_t capacity = 256;

    /** Lays lines out in a copy of font. */
    explicit TextLayoutCache (const PangoFontDescription* font);
    ~TextLayoutCache();
    TextLayoutCache (const TextLayoutCache&) = delete;
    TextLayoutCache& operator= (const TextLayoutCache&) = delete;

    /** The line of text, owned by the cache and valid until the next call; null when Pango has no context. */
    PangoLayout* layoutFor (const std::string& text);
    /** Where the boundaries between the characters of text lie on its line, from 0 to its width:
        one more than it has characters (as UTF8Text counts them), from the one layout of the text. */
    std::vector<double> caretOffsets (const std::string& text);

private:
    using Lines = std::list<std::pair<std::string, PangoLayout*>>;

    PangoFontDescription* font;
    PangoAttrList* attributes;
    Lines lines; // the line asked for last first
    std::unordered_map<std::string, Lines::iterator> linesByText;
};

} // namespace VSTGUI
