/*
 * Exercises the generic parameter, which splits the normalised axis 0..1 into slices, each either
 * mapping its part onto a plain range or showing one label. The tests trace positions to plain
 * values and text, including borders, clamping, NaN and gaps between slices. They then read text
 * back to positions or plain values, with and without units, for labels, and under two C locales.
 * A failed read must leave the caller's output unchanged, which the tests check by seeding it with
 * a sentinel.
 */
#include "framework/parameters/GenericParameter.h"
#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "framework/parameters/NumericParameterRangeSlice.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace
{
// Plain range -18..18, so position 0.5 is 0 and position 0.75 is 9.
const ParameterRange gainRange { -18.0f, 18.0f, 0, true, true };

Array<String> labels (std::initializer_list<const char*> texts)
{
    Array<String> result;
    for (const char* text : texts)
        result.add (text);
    return result;
}

// Two numeric slices whose plain ranges leave a hole between 1 and 2.
Array<ParameterRangeSlice<float>*> twoSlices()
{
    Array<ParameterRangeSlice<float>*> slices;
    // The lower half maps to plain 0..1 and the upper half to 2..3; both are built with an open
    // end, and the parameter makes the last one end-inclusive.
    slices.add (new NumericParameterRangeSlice<float> (0.0f, 0.5f, false, { 0.0f, 1.0f, 0, true, true }, "", "%.2f"));
    slices.add (new NumericParameterRangeSlice<float> (0.5f, 1.0f, false, { 2.0f, 3.0f, 0, true, true }, "", "%.2f"));
    return slices;
}
}

TEST (GenericParameterTest, NumericParameterShowsItsValue)
{
    GenericParameter<float> gain ("Gain", gainRange, "dB", "%+.2f", 0.5f);
    EXPECT_EQ (String ("Gain"), gain.getName());
    EXPECT_EQ (String ("dB"), gain.getUnit());
    EXPECT_EQ (0.5f, gain.getValue());
    EXPECT_EQ (0.5f, gain.getDefaultValue());
    EXPECT_FALSE (gain.isLabeled());
    ASSERT_EQ (1, gain.getSliceCount());

    // A plain value of zero prints as 0 instead of going through the format, hence 0 dB and not
    // +0.00 dB.
    EXPECT_EQ (String ("0 dB"), gain.getTextWithUnit());
    EXPECT_EQ (String ("0"), gain.getText());
    gain.setValue (0.75f);
    EXPECT_EQ (String ("+9.00 dB"), gain.getTextWithUnit());
    EXPECT_EQ (String ("+9.00"), gain.getText());
    EXPECT_EQ (String ("+9.00 dB"), gain.getSliceText (0));
    EXPECT_EQ (9.0f, gain.getPlainValue());
    // setValue moves only the current position; the default stays 0.5.
    EXPECT_EQ (0.5f, gain.getDefaultValue());
    EXPECT_EQ (String ("-18.00 dB"), gain.valueToTextWithUnit (0.0f));
    EXPECT_EQ (18.0f, gain.toPlain (1.0f));
}

TEST (GenericParameterTest, LabelsSwitchAtSinglePrecisionBorders)
{
    GenericParameter<float> toggle ("Solo", labels ({ "Off", "On" }), 0.0f);
    EXPECT_TRUE (toggle.isLabeled());
    EXPECT_EQ (String::emptyString, toggle.getUnit());
    // Two labels split the axis at 0.5, which belongs to the upper label.
    for (float x : { 0.0f, 0.49999f })
        EXPECT_EQ (String ("Off"), toggle.valueToText (x)) << x;
    for (float x : { 0.5f, 1.0f })
        EXPECT_EQ (String ("On"), toggle.valueToTextWithUnit (x)) << x;

    GenericParameter<float> mode ("Mode", labels ({ "Mono", "Dual Mono", "Stereo" }), 0.0f);
    ASSERT_EQ (3, mode.getSliceCount());
    // Slice starts are the floats nearest 1/3 and 2/3; each border shows the label above it, and
    // the float just below a border shows the label beneath.
    EXPECT_EQ (0.33333334f, mode.getSlice (1).getStart());
    EXPECT_EQ (0.6666667f, mode.getSlice (2).getStart());
    EXPECT_EQ (String ("Mono"), mode.valueToText (std::nextafter (0.33333334f, 0.0f)));
    EXPECT_EQ (String ("Dual Mono"), mode.valueToText (0.33333334f));
    EXPECT_EQ (String ("Dual Mono"), mode.valueToText (std::nextafter (0.6666667f, 0.0f)));
    EXPECT_EQ (String ("Stereo"), mode.valueToText (0.6666667f));
    EXPECT_EQ (String ("Stereo"), mode.valueToText (1.0f));
    EXPECT_EQ (String ("Dual Mono"), mode.getSliceText (1));

    // With no labels there are no slices, the text is empty and no typed text is read.
    GenericParameter<float> none ("None", Array<String>(), 0.0f);
    EXPECT_EQ (0, none.getSliceCount());
    EXPECT_EQ (String::emptyString, none.getText());
    float out = 0.25f;
    EXPECT_FALSE (none.textToNormalizedValue ("1", out));
    EXPECT_EQ (0.25f, out);
}

TEST (GenericParameterTest, BordersBelongToTheUpperSliceAndOneToTheLast)
{
    GenericParameter<float> split ("Split", twoSlices(), 0.0f);
    EXPECT_TRUE (split.getSlice (1).isEndInclusive());
    EXPECT_FALSE (split.getSlice (0).isEndInclusive());
    // The float just below 0.5 maps to almost 1 on the lower slice and prints 1.00, while 0.5
    // itself already gives plain 2 from the upper slice.
    EXPECT_EQ (String ("1.00"), split.valueToText (std::nextafter (0.5f, 0.0f)));
    EXPECT_EQ (2.0f, split.toPlain (0.5f));
    EXPECT_EQ (3.0f, split.toPlain (1.0f));
    EXPECT_EQ (0.0f, split.toPlain (0.0f));
}

TEST (GenericParameterTest, PositionsOutsideTheAxisAreClampedAndNaNReadsAsTheDefault)
{
    GenericParameter<float> gain ("Gain", gainRange, "dB", "%+.2f", 0.75f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions past either end clamp to the range ends, infinity included, and NaN is read as the
    // default position 0.75, which is plain 9.
    EXPECT_EQ (18.0f, gain.toPlain (1.5f));
    EXPECT_EQ (-18.0f, gain.toPlain (-0.5f));
    EXPECT_EQ (9.0f, gain.toPlain (nan));
    EXPECT_EQ (String ("+9.00 dB"), gain.valueToTextWithUnit (nan));
    EXPECT_EQ (String ("+18.00"), gain.valueToText (std::numeric_limits<float>::infinity()));

    // setValue stores NaN as given; only the readings fall back to the default.
    gain.setValue (nan);
    EXPECT_TRUE (std::isnan (gain.getValue()));
    EXPECT_EQ (String ("+9.00"), gain.getText());
    EXPECT_EQ (String ("+9.00 dB"), gain.getSliceText (0));

    // A position in a gap the caller's slices leave reads as the end of the slice below it.
    Array<ParameterRangeSlice<float>*> gapped;
    gapped.add (new NumericParameterRangeSlice<float> (0.0f, 0.4f, false, { 0.0f, 1.0f, 0, true, true }, "", "%.2f"));
    gapped.add (new NumericParameterRangeSlice<float> (0.6f, 1.0f, false, { 2.0f, 3.0f, 0, true, true }, "", "%.2f"));
    GenericParameter<float> withGap ("Gap", gapped, 0.0f);
    // 0.5 lies in neither slice, so it reads as plain 1, the upper end of the slice covering
    // 0..0.4.
    EXPECT_EQ (1.0f, withGap.toPlain (0.5f));
}

TEST (GenericParameterTest, TypedTextToPosition)
{
    GenericParameter<float> gain ("Gain", gainRange, "dB", "%+.2f", 0.5f);
    struct Case
    {
        const char* text;
        bool read;
        float position;
    };
    // The unit is optional, is matched in any case with or without a space, and surrounding blanks
    // are trimmed; numbers beyond the plain range clamp to position 0 or 1. A comma decimal, a
    // unit alone, empty text, words and numbers that overflow a float are refused.
    const Case cases[] = {
        { "9 dB", true, 0.75f }, { "9db", true, 0.75f },  { " +9 ", true, 0.75f }, { "9 DB ", true, 0.75f },
        { "9", true, 0.75f },    { "-30", true, 0.0f },   { "40", true, 1.0f },    { "-18", true, 0.0f },
        { "18 dB", true, 1.0f }, { "nine", false, 0.0f }, { "9,5", false, 0.0f },  { "", false, 0.0f },
        { "dB", false, 0.0f },   { "1e39", false, 0.0f }, { "-1e39 dB", false, 0.0f },
    };
    for (const Case& c : cases)
    {
        float out = -7.0f;
        EXPECT_EQ (c.read, gain.textToNormalizedValue (c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ (c.read ? c.position : -7.0f, out) << '"' << c.text << '"';
    }

    float out = -7.0f;
    // A null string is refused the same way.
    EXPECT_FALSE (gain.textToNormalizedValue (String(), out));
    EXPECT_EQ (-7.0f, out);
}

TEST (GenericParameterTest, TypedTextToPlainValue)
{
    GenericParameter<float> gain ("Gain", gainRange, "dB", "%+.2f", 0.5f);
    struct Case
    {
        const char* text;
        bool read;
        float plain;
    };
    // Unlike the position form, a plain value outside -18..18 is refused rather than clamped.
    const Case cases[] = {
        { "9", true, 9.0f },     { "18", true, 18.0f },   { "-18 db", true, -18.0f },
        { "30", false, 0.0f },   { "nine", false, 0.0f }, { "1e39", false, 0.0f },
    };
    for (const Case& c : cases)
    {
        float out = -7.0f;
        EXPECT_EQ (c.read, gain.textToPlainValue (c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ (c.read ? c.plain : -7.0f, out) << '"' << c.text << '"';
    }
}

TEST (GenericParameterTest, TypedTextOnLabelsAndSlices)
{
    GenericParameter<float> toggle ("Solo", labels ({ "Off", "On" }), 0.0f);
    GenericParameter<float> split ("Split", twoSlices(), 0.0f);
    struct Case
    {
        const GenericParameter<float>& parameter;
        const char* text;
        bool read;
        float position;
    };
    // A number typed for the toggle lands at half its value here, 1 at 0.5 and 0.7 at 0.35, and
    // label texts are not read by this call. For the split parameter, 0.5 lands halfway along the
    // lower half and 2.5 halfway along the upper half, out-of-range numbers clamp, and 1.5, in the
    // hole between 1 and 2, is refused.
    const Case cases[] = {
        { toggle, "1", true, 0.5f },   { toggle, "0.7", true, 0.35f }, { toggle, "On", false, 0.0f },
        { toggle, "5hz", false, 0.0f }, { split, "0.5", true, 0.25f }, { split, "2.5", true, 0.75f },
        { split, "3", true, 1.0f },   { split, "-1", true, 0.0f },    { split, "5", true, 1.0f },
        { split, "1.5", false, 0.0f },
    };
    for (const Case& c : cases)
    {
        float out = -7.0f;
        EXPECT_EQ (c.read, c.parameter.textToNormalizedValue (c.text, out)) << c.parameter.getName().toCString() << " \"" << c.text << '"';
        EXPECT_EQ (c.read ? c.position : -7.0f, out) << c.parameter.getName().toCString() << " \"" << c.text << '"';
    }

    // The plain form refuses the hole as well and returns 2.5 as typed.
    float plain = -7.0f;
    EXPECT_FALSE (split.textToPlainValue ("1.5", plain));
    EXPECT_EQ (-7.0f, plain);
    EXPECT_TRUE (split.textToPlainValue ("2.5", plain));
    EXPECT_EQ (2.5f, plain);
}

TEST (GenericParameterTest, HostTextNamesALabelByItsStepPosition)
{
    GenericParameter<float> mode ("Mode", labels ({ "Mono", "Dual Mono", "Stereo" }), 0.0f);
    GenericParameter<float> toggle ("Solo", labels ({ "Off", "On" }), 0.0f);
    struct Case
    {
        const GenericParameter<float>* parameter;
        const char* text;
        float position;
    };
    // textToValue matches a label ignoring case and surrounding blanks, accepts a unique prefix,
    // and returns the label's step position: with three labels these are 0, 0.5 and 1, not the
    // slice starts at thirds, and On for a toggle gives 1.
    const Case cases[] = { { &mode, "Mono", 0.0f },    { &mode, " dual mono ", 0.5f }, { &mode, "STEREO", 1.0f },
                           { &mode, "Dual Mo", 0.5f }, { &mode, "st", 1.0f },
                           { &toggle, "Off", 0.0f },   { &toggle, "on", 1.0f },
                           // Numbers read as typed positions do.
                           { &toggle, "1", 0.5f } };
    for (const Case& c : cases)
    {
        float out = -1.0f;
        EXPECT_TRUE (c.parameter->textToValue (c.text, out)) << c.text;
        EXPECT_EQ (c.position, out) << c.text;
    }
    float out = 0.25f;
    // A failed match leaves out untouched, so all three refusals below keep 0.25.
    EXPECT_FALSE (mode.textToValue ("Quad", out));
    EXPECT_FALSE (toggle.textToValue ("O", out));   // the start of both labels
    EXPECT_FALSE (mode.textToValue (String(), out));
    EXPECT_EQ (0.25f, out);
}

TEST (GenericParameterTest, EveryValueTextReadsBackUnderAnyLocale)
{
    const GenericParameter<float> parameters[] = {
        { "Level", gainRange, "dB", "%+.2f", 0.5f },
        { "HPF", ParameterRange { 10.0f, 400.0f, 0, true, true }, "Hz", "%.2f", 0.0f },
        { "LPF", ParameterRange { 6000.0f, 22000.0f, 0, true, true }, "Hz", "%.2f", 1.0f },
        { "Delay", ParameterRange { 0.0f, 20.0f, 1, true, true }, "ms", "%.2f", 0.0f },
        { "Panning", ParameterRange { -100.0f, 100.0f, 0, true, true }, "%", "%.2f", 0.5f },
    };
    const GenericParameter<float> labelled[] = { { "Mode", labels ({ "Mono", "Dual Mono", "Stereo" }), 0.0f },
                                                 { "Phase", labels ({ "Off", "On" }), 0.0f } };
    // The positions cover both ends, values a hair past the middle and the thirds, and points near
    // the ends, so rounding and slice borders are both exercised.
    const float positions[] = { 0.0f, 1e-7f, 0.1f, 0.25f, 0.3333f, 0.5f, 0.5000001f, 0.6667f, 0.75f, 0.9f, 0.9999f, 1.0f };

    // Each text is made and read back under the C locale and then under the locale the helper
    // builds, so both directions are checked under each.
    CommaLocale comma;
    ASSERT_TRUE (comma.isBuilt());
    for (const char* locale : { "C", comma.name() })
    {
        ASSERT_NE (std::setlocale (LC_ALL, locale), nullptr) << locale;
        for (const auto& parameter : parameters)
            for (float x : positions)
            {
                const String text = parameter.valueToTextWithUnit (x);
                float back = -1.0f;
                ASSERT_TRUE (parameter.textToValue (text, back)) << text.toCString() << " under " << locale;
                // Two decimals: the plain values agree to half the last digit.
                EXPECT_NEAR (parameter.toPlain (back), parameter.toPlain (x), 0.005f + 1e-6f * std::fabs (parameter.toPlain (x)))
                    << parameter.getName().toCString() << " at " << x << " under " << locale;
                // "+0.00 dB" of a value a hair off the middle reads as 0 and then shows "0 dB":
                // from there on the text and the position stay.
                float again = -1.0f;
                EXPECT_TRUE (parameter.textToValue (parameter.valueToTextWithUnit (back), again));
                EXPECT_EQ (back, again) << text.toCString() << " under " << locale;
            }
        for (const auto& parameter : labelled)
            for (float x : positions)
            {
                float back = -1.0f;
                ASSERT_TRUE (parameter.textToValue (parameter.valueToTextWithUnit (x), back));
                // Labels are compared by their shown text, since a step position read back need
                // not equal the original position.
                EXPECT_EQ (parameter.valueToTextWithUnit (x), parameter.valueToTextWithUnit (back)) << x << " under " << locale;
            }
    }
    // The locale is process-wide, so it is set back to C for the tests that follow.
    std::setlocale (LC_ALL, "C");
}
