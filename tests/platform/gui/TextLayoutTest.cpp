#include "platform/gui/COffscreenContext.h"
#include "platform/gui/CTextLabel.h"
#include "support/ImageComparison.h"
#include "support/MissingGlyphBox.h"
#include "support/OffscreenRender.h"
#include "support/TextLayoutCounter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace VSTGUI;

namespace
{
// File names a user may well have, each needing fonts other than Liberation Sans.
const char* const japaneseName = "キャビネット 音.wav";
const char* const greekCyrillicName = "Ηχείο Кабинет ѮꙖ.wav";
const char* const hebrewName = "רמקול.wav";
const char* const emojiName = "Guitar 🎸 Cab.wav";
// Scripts of India and South-East Asia, which none of Liberation Sans, DejaVu Sans, WenQuanYi and
// Symbola has.
const char* const thaiName = "ตู้ลำโพง.wav";
const char* const devanagariName = "स्पीकर कैबिनेट.wav";
const char* const bengaliName = "স্পিকার.wav";
const char* const tamilName = "ஒலிபெருக்கி.wav";

constexpr int canvasWidth = 240, canvasHeight = 24;

/** text drawn in white on black, left aligned on a canvas of its own. */
std::unique_ptr<COffscreenContext> drawn (const std::string& text, CFontRef font = kNormalFont)
{
    std::unique_ptr<COffscreenContext> context (COffscreenContext::create (CPoint (canvasWidth, canvasHeight)));
    context->setFillColor (kBlackCColor);
    context->drawRect (CRect (0, 0, canvasWidth, canvasHeight), kDrawFilled);
    context->setFont (font);
    context->setFontColor (kWhiteCColor);
    context->drawString (text, CRect (0, 0, canvasWidth, canvasHeight), kLeftText);
    cairo_surface_flush (context->getSurface());
    return context;
}

bool samePixels (COffscreenContext& a, COffscreenContext& b, int fromX = 0, int toX = canvasWidth)
{
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = fromX; x < toX; ++x)
            if (! (pixelAt (a.getSurface(), x, y) == pixelAt (b.getSurface(), x, y)))
                return false;
    return true;
}

/** A cut text with the next character of the whole text put back. */
std::string withOneMoreCharacter (const std::string& whole, const std::string& cut, CTextLabel::TextTruncateMode mode)
{
    auto continues = [&] (size_t i) { return i < whole.size() && (static_cast<unsigned char> (whole[i]) & 0xC0) == 0x80; };
    const size_t kept = cut.size() - 2;
    if (mode == CTextLabel::kTruncateTail)
    {
        size_t end = kept + 1;
        while (continues (end))
            ++end;
        return whole.substr (0, end) + "..";
    }
    size_t start = whole.size() - kept - 1;
    while (start > 0 && continues (start))
        --start;
    return ".." + whole.substr (start);
}

/** The leftmost and rightmost columns with any ink on the black canvas; (-1, -1) for none. */
std::pair<int, int> inkColumns (COffscreenContext& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < canvasWidth; ++x)
        for (int y = 0; y < canvasHeight; ++y)
            if (pixelAt (image.getSurface(), x, y).red > 0)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last };
}
}

TEST (TextLayout, TheBoxFinderFindsACodePointNoFontHas)
{
    EXPECT_EQ (firstMissingGlyph ("ab\u0378c"), "\u0378");
    EXPECT_EQ (firstMissingGlyph ("ab\U0010FFFD"), "\U0010FFFD");
    EXPECT_EQ (firstMissingGlyph ("Velto"), "");
}

TEST (TextLayout, NamesInOtherScriptsAndTheMenuTickDrawWithoutTheMissingGlyphBox)
{
    for (const char* text : { japaneseName, greekCyrillicName, hebrewName, emojiName, thaiName, devanagariName, bengaliName,
                              tamilName, "\u2713" })
    {
        EXPECT_EQ (firstMissingGlyph (text), "") << text;
        EXPECT_EQ (firstMissingGlyph (text, "Arial", kItalicFace), "") << text;
    }
}

TEST (TextLayout, ControlCharactersNeitherDrawNorTakeRoom)
{
    const auto nothing = drawn ("");
    for (const char* control : { "\n", "\r\n", "\t", "\x01", "\x7f", "\u0085", "\u2028" })
    {
        auto image = drawn (control);
        EXPECT_TRUE (samePixels (*image, *nothing)) << int (control[0]);
        EXPECT_EQ (kNormalFont->getStringWidth (control), 0) << int (control[0]);
        EXPECT_EQ (firstMissingGlyph (control), "") << int (control[0]);
    }
    // An About line keeps its line feed: it draws and measures as the text alone.
    auto line = drawn ("Version 2.0.2\n");
    auto text = drawn ("Version 2.0.2");
    EXPECT_TRUE (samePixels (*line, *text));
    EXPECT_EQ (kNormalFont->getStringWidth ("Version 2.0.2\n"), kNormalFont->getStringWidth ("Version 2.0.2"));
}

TEST (TextLayout, BytesThatAreNotUTF8DrawAsReplacementCharactersAndTheContextDrawsOn)
{
    const std::string name = "Cab\xff\xfe" "A\xe3\x81.wav";
    auto image = drawn (name);
    EXPECT_EQ (cairo_status (image->getCairo()), CAIRO_STATUS_SUCCESS);
    auto replaced = drawn ("Cab\uFFFD\uFFFDA\uFFFD\uFFFD.wav");
    EXPECT_TRUE (samePixels (*image, *replaced));
    EXPECT_EQ (kNormalFont->getStringWidth (name), kNormalFont->getStringWidth ("Cab\uFFFD\uFFFDA\uFFFD\uFFFD.wav"));
    // Still drawing afterwards.
    image->setFillColor (kRedCColor);
    image->drawRect (CRect (0, 0, 4, 4), kDrawFilled);
    EXPECT_EQ (pixelAt (image->getSurface(), 1, 1), (Pixel { 255, 0, 0, 255 }));
}

TEST (TextLayout, HebrewRunsFromRightToLeft)
{
    // Alef and bet: the bet, second in memory, stands at the left.
    auto pair = drawn ("\u05D0\u05D1");
    auto bet = drawn ("\u05D1");
    auto alef = drawn ("\u05D0");
    const int betWidth = int (kNormalFont->getStringWidth ("\u05D1"));
    ASSERT_GT (betWidth, 2);
    EXPECT_TRUE (samePixels (*pair, *bet, 0, betWidth - 1));
    EXPECT_FALSE (samePixels (*pair, *alef, 0, betWidth - 1));
}

TEST (TextLayout, ArabicLettersJoinIntoNarrowerForms)
{
    // Beh in the middle of a word is much narrower than beh alone.
    const CCoord alone = kNormalFont->getStringWidth ("\u0628");
    ASSERT_GT (alone, 0);
    EXPECT_LT (kNormalFont->getStringWidth ("\u0628\u0628\u0628"), 3 * alone - 1);
    EXPECT_EQ (firstMissingGlyph ("\u0628\u0628\u0628"), "");
}

TEST (TextLayout, CutNamesAreAsLongAsFitsInTheirLabelAsDrawn)
{
    for (const std::string name : { japaneseName, greekCyrillicName, hebrewName, emojiName })
        for (auto mode : { CTextLabel::kTruncateHead, CTextLabel::kTruncateTail })
            for (CCoord width : { 30.0, 50.0, 80.0 })
            {
                if (kNormalFont->getStringWidth (name) <= width)
                    continue;
                const std::string cut = CTextLabel::truncate (name, kNormalFont, width, mode);
                EXPECT_LE (kNormalFont->getStringWidth (cut), width) << cut;
                // The drawn text ends where its laid-out width says, so it stays inside the label.
                auto image = drawn (cut);
                EXPECT_LT (inkColumns (*image).second, int (std::ceil (width))) << cut;
                EXPECT_GE (inkColumns (*image).first, 0) << cut;
                // One character more would not fit.
                EXPECT_GT (kNormalFont->getStringWidth (withOneMoreCharacter (name, cut, mode)), width) << cut;
            }
}

TEST (TextLayout, ALongPathIsCutWithAFewLayoutsAndRedrawnWithNone)
{
    std::string path;
    for (int i = 0; path.size() < 2700; ++i)
        path += "/Impulse responses " + std::to_string (i);
    ScopedFrame frame (CRect (0, 0, 400, 20));
    auto* label = new CTextLabel (CRect (0, 0, 400, 20), path.c_str());
    label->setTextTruncateMode (CTextLabel::kTruncateHead);
    frame->addView (label);
    // A font's first use measures it on sample lines of Pango's own.
    kNormalFont->getAscent();

    size_t before = textLayoutsMade();
    renderOffscreen (frame.get());
    // The whole text, then a bisection over its 2,700 characters.
    EXPECT_LE (textLayoutsMade() - before, 16u);
    before = textLayoutsMade();
    renderOffscreen (frame.get());
    EXPECT_EQ (textLayoutsMade() - before, 0u);
}
