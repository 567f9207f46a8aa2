/*
 * Checks the single slice types: how two slices compare, which texts count as one number and can
 * be read as a float, that this reading ignores the global C++ locale, how a numeric slice formats
 * its position with or without a unit, and which positions a slice holds given its end flag.
 */
#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "framework/parameters/NumericParameterRangeSlice.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

TEST (ParameterRangeSliceTest, EqualityComparesBordersFlagAndEveryRangeField)
{
    const ParameterRange range { -18.0f, 18.0f, 0, true, true };
    const NumericParameterRangeSlice<float> slice (0.0f, 0.5f, false, range, "dB", "%.2f");
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Unit, format and label take no part.
    EXPECT_TRUE (slice.equals (NumericParameterRangeSlice<float> (0.0f, 0.5f, false, range, "Hz", "%.1f")));
    // A numeric slice and a labeled slice compare equal when their borders, flag and range agree,
    // and differs gives the opposite of equals.
    EXPECT_TRUE (slice.equals (LabeledParameterRangeSlice<float> (0.0f, 0.5f, false, range, "Off")));
    EXPECT_FALSE (slice.differs (LabeledParameterRangeSlice<float> (0.0f, 0.5f, false, range, "Off")));

    // Each entry changes one thing from slice: the start, the end, the end flag or one of the five
    // range fields.
    const LabeledParameterRangeSlice<float> others[] = {
        { 0.1f, 0.5f, false, range, "" },
        { 0.0f, 0.6f, false, range, "" },
        { 0.0f, 0.5f, true, range, "" },
        { 0.0f, 0.5f, false, { -17.0f, 18.0f, 0, true, true }, "" },
        { 0.0f, 0.5f, false, { -18.0f, 19.0f, 0, true, true }, "" },
        { 0.0f, 0.5f, false, { -18.0f, 18.0f, 1, true, true }, "" },
        { 0.0f, 0.5f, false, { -18.0f, 18.0f, 0, false, true }, "" },
        { 0.0f, 0.5f, false, { -18.0f, 18.0f, 0, true, false }, "" },
    };
    for (const auto& other : others)
    {
        EXPECT_FALSE (slice.equals (other)) << other.getStart() << " " << other.getEnd();
        EXPECT_TRUE (slice.differs (other));
    }

    // A NaN range bound makes a slice unequal even to itself, since NaN never compares equal.
    const LabeledParameterRangeSlice<float> withNaN (0.0f, 0.5f, false, { nan, 1.0f, 0, true, true }, "");
    EXPECT_FALSE (withNaN.equals (withNaN));
}

TEST (ParameterRangeSliceTest, NumericTextIsOneWholeNumber)
{
    struct Case
    {
        const char* text;
        bool numeric;
    };
    // The whole text must be one number: leading blanks are allowed, but trailing blanks, units
    // and commas are not. 1e39 passes though it overflows a float, while 1e999, nan and inf are
    // refused.
    const Case cases[] = {
        { "9", true },      { "  -9.5", true }, { "+9", true },    { "1e3", true },  { "1e39", true },
        { "", false },      { " ", false },     { "9 ", false },   { "9,5", false }, { "nine", false },
        { "9db", false },   { "nan", false },   { "inf", false },  { "1e999", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ (c.numeric, ParameterRangeSlice<float>::isNumericText (c.text)) << '"' << c.text << '"';

    EXPECT_FALSE (ParameterRangeSlice<float>::isNumericText (nullptr));
}

TEST (ParameterRangeSliceTest, ReadingAsFloatRefusesWhatOverflowsIt)
{
    float value = 7.0f;
    // A successful read stores the value; a number beyond float's range is refused and leaves the
    // previous value.
    EXPECT_TRUE (ParameterRangeSlice<float>::readNumericText ("-2.5", value));
    EXPECT_EQ (-2.5f, value);
    EXPECT_FALSE (ParameterRangeSlice<float>::readNumericText ("1e39", value));
    EXPECT_FALSE (ParameterRangeSlice<float>::readNumericText ("-1e39", value));
    EXPECT_EQ (-2.5f, value);
}

// A host may install a global locale whose decimal separator is a comma.
TEST (ParameterRangeSliceTest, NumericTextIgnoresTheGlobalLocale)
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The old global locale is kept so it can be restored; both results are taken first and
    // checked only after it is back.
    const std::locale previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    const bool pointRead = ParameterRangeSlice<float>::isNumericText ("9.5");
    const bool commaRead = ParameterRangeSlice<float>::isNumericText ("9,5");

    std::locale::global (previous);
    EXPECT_TRUE (pointRead);
    EXPECT_FALSE (commaRead);
}

TEST (ParameterRangeSliceTest, NumericTextFollowsTheFormattingRules)
{
    struct Case
    {
        ParameterRange range;
        const char* format;
        const char* unit;
        float position;
        const char* text;
        const char* textWithUnit;
    };
    // Zero prints as 0 without the format, values too small or too large for the fixed format
    // print in exponent form regardless of it, and with an empty unit the unit form drops the
    // leading blank the format produced.
    const Case cases[] = {
        { { -18.0f, 18.0f, 0, true, true }, "%+.2f", "dB", 0.5f, "0", "0 dB" },
        { { -18.0f, 18.0f, 0, true, true }, "%+.2f", "dB", 0.75f, "+9.00", "+9.00 dB" },
        { { -18.0f, 18.0f, 0, true, true }, "%+.2f", "dB", 0.0f, "-18.00", "-18.00 dB" },
        { { 0.0f, 2e-7f, 0, true, true }, "%.2f", "s", 0.5f, "1.000000e-07", "1.000000e-07 s" },
        { { 0.0f, 4e6f, 0, true, true }, "%.2f", "Hz", 0.5f, "2.000000e+06", "2.000000e+06 Hz" },
        { { 0.0f, 100.0f, 0, true, true }, "%5.1f", "", 0.5f, " 50.0", "50.0" },
    };
    for (const Case& c : cases)
    {
        const NumericParameterRangeSlice<float> slice (0.0f, 1.0f, true, c.range, c.unit, c.format);
        EXPECT_EQ (String (c.text), slice.getText (c.position)) << c.text;
        EXPECT_EQ (String (c.textWithUnit), slice.getTextWithUnit (c.position)) << c.textWithUnit;
    }

    // A slice maps its own part of the axis onto its whole range.
    const NumericParameterRangeSlice<float> upperHalf (0.5f, 1.0f, true, { 0.0f, 10.0f, 0, true, true }, "", "%.1f");
    // 0.75 is halfway through 0.5..1, so it shows the middle of 0..10.
    EXPECT_EQ (String ("5.0"), upperHalf.getText (0.75f));
}

TEST (ParameterRangeSliceTest, LabeledSliceShowsItsLabelEverywhere)
{
    const LabeledParameterRangeSlice<float> slice (0.0f, 0.5f, false, ParameterRange(), "Off");
    // The label is shown for any position, even 0.9, which lies outside the slice.
    for (float x : { 0.0f, 0.25f, 0.9f })
    {
        EXPECT_EQ (String ("Off"), slice.getText (x));
        EXPECT_EQ (String ("Off"), slice.getTextWithUnit (x));
    }
}

TEST (ParameterRangeSliceTest, HoldsItsPositionsWithTheEndAsFlagged)
{
    const LabeledParameterRangeSlice<float> open (0.25f, 0.5f, false, ParameterRange(), "");
    const LabeledParameterRangeSlice<float> closed (0.25f, 0.5f, true, ParameterRange(), "");
    // The start is held either way and the end only when flagged; a NaN position is not held.
    EXPECT_TRUE (open.holds (0.25f));
    EXPECT_TRUE (open.holds (0.4f));
    EXPECT_FALSE (open.holds (0.5f));
    EXPECT_TRUE (closed.holds (0.5f));
    EXPECT_FALSE (closed.holds (0.2f));
    EXPECT_FALSE (closed.holds (std::numeric_limits<float>::quiet_NaN()));
}
