/*
 * Checks the parameter factories: the flag bits a host reads, and that the numeric, slice-built,
 * labeled and toggle forms each show the expected text for their stored position. The tests take
 * ownership of the raw pointers the factories return by wrapping them in unique_ptr.
 */
#include "framework/parameters/AudioApplicationParameter.h"
#include "framework/parameters/NumericParameterRangeSlice.h"

#include <gtest/gtest.h>

#include <memory>

TEST (AudioApplicationParameterTest, HostFlags)
{
    struct Case
    {
        int32_t flags;
        bool readOnly;
        bool hidden;
        bool notRecordedForUndo;
    };
    // Per the cases, bit value 2 marks read-only and 8 not-recorded-for-undo, while 4 reports
    // hidden only together with 2: flags 4 alone read as not hidden, flags 6 and 14 as hidden.
    // getFlags returns the value unchanged.
    const Case cases[] = {
        { 0, false, false, false }, { 2, true, false, false }, { 4, false, false, false },
        { 6, true, true, false },   { 8, false, false, true }, { 14, true, true, true },
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<AudioApplicationParameter> parameter (AudioApplicationParameter::createToggle ("Solo", c.flags, 0.0f));
        EXPECT_EQ (c.flags, parameter->getFlags());
        EXPECT_EQ (c.readOnly, parameter->isReadOnly()) << c.flags;
        EXPECT_EQ (c.hidden, parameter->isHidden()) << c.flags;
        EXPECT_EQ (c.notRecordedForUndo, parameter->isNotRecordedForUndo()) << c.flags;
    }
}

TEST (AudioApplicationParameterTest, FactoriesBuildEachKind)
{
    const std::unique_ptr<AudioApplicationParameter> numeric (
        AudioApplicationParameter::createNumeric ("Gain", { -18.0f, 18.0f, 0, true, true }, "dB", "%+.2f", 8, 0.75f));
    EXPECT_EQ (String ("Gain"), numeric->getName());
    EXPECT_EQ (0.75f, numeric->getValue());
    EXPECT_EQ (0.75f, numeric->getDefaultValue());
    EXPECT_FALSE (numeric->isLabeled());
    EXPECT_EQ (String ("+9.00 dB"), numeric->getTextWithUnit());

    Array<ParameterRangeSlice<float>*> slices;
    slices.add (new NumericParameterRangeSlice<float> (0.0f, 1.0f, false, { 0.0f, 10.0f, 0, true, true }, "ms", "%.1f"));
    const std::unique_ptr<AudioApplicationParameter> sliced (AudioApplicationParameter::createFromSlices ("Delay", slices, 0, 0.5f));
    // The parameter built from slices has no unit of its own, yet its text takes the slice's unit,
    // and its only slice is made end-inclusive although it was built with false.
    EXPECT_EQ (String::emptyString, sliced->getUnit());
    EXPECT_TRUE (sliced->getSlice (0).isEndInclusive());
    EXPECT_EQ (String ("5.0 ms"), sliced->getTextWithUnit());

    Array<String> modes;
    modes.add ("Mono");
    modes.add ("Stereo");
    const std::unique_ptr<AudioApplicationParameter> labeled (AudioApplicationParameter::createLabeled ("Mode", modes, 0, 1.0f));
    EXPECT_TRUE (labeled->isLabeled());
    EXPECT_EQ (String ("Stereo"), labeled->getText());

    const std::unique_ptr<AudioApplicationParameter> first (AudioApplicationParameter::createToggle ("Solo0", 0, 0.0f));
    const std::unique_ptr<AudioApplicationParameter> second (AudioApplicationParameter::createToggle ("Solo1", 0, 1.0f));
    EXPECT_EQ (String ("Off"), first->getText());
    EXPECT_EQ (String ("On"), second->getText());
    // valueToText reads the given position, not the stored one, and 0.5 already reads On.
    // getSliceText shows the slice's label, so slice 0 of a toggle set to On still reads Off.
    EXPECT_EQ (String ("On"), first->valueToText (0.5f));
    EXPECT_EQ (String ("Off"), second->getSliceText (0));
}
