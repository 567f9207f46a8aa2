#pragma once

#include "containers/Array.h"
#include "containers/ObjectAllocator.h"
#include "containers/OwnedPointersArray.h"
#include "containers/Uncopyable.h"
#include "foundation/text/String.h"
#include "framework/parameters/ParameterRange.h"
#include "framework/parameters/ParameterRangeSlice.h"

/**
    A named parameter whose value travels as a normalised position 0..1, with the slices that
    turn a position into a plain value and a text and a typed text back into a position.

        GenericParameter<float> gain ("Gain", { -18.0f, 18.0f, 0, true, true }, "dB", "%+.2f", 0.5f);
        gain.valueToTextWithUnit (0.75f);            // "+9.00 dB"
        float position;
        gain.textToNormalizedValue ("9 dB", position); // true, 0.75

    A position outside 0..1 is read as the nearest end, and NaN as the default value, before
    any slice sees it. Main thread only: the texts allocate.
*/
template <typename T>
class GenericParameter : private Uncopyable
{
public:
    /** One numeric slice over the whole axis, printed with format and unit. */
    GenericParameter (const String& name, const ParameterRange& range, const String& unit, const char* format, T defaultValue);

    /** Takes over the slices, which must cover 0..1 in ascending order; the last one is made
        end-inclusive. */
    GenericParameter (const String& name, const Array<ParameterRangeSlice<T>*>& slices, T defaultValue);

    /** One labelled slice per label, of equal width (borders summed in single precision). */
    GenericParameter (const String& name, const Array<String>& labels, T defaultValue);

    virtual ~GenericParameter() = default;

    virtual T getPlainValue() const;
    virtual String getText() const;

    /** The text with unit that slice index gives the current value, whether it holds it or not. */
    virtual String getSliceText (int index) const;

    /** Reads a typed number (blanks, case and a trailing unit ignored) and answers it as a plain
        value when some slice's range contains it; false, leaving out alone, otherwise. */
    virtual bool textToPlainValue (const String& text, T& out) const;

    /** Reads a typed number the same way and answers its position: within the first slice whose
        range contains it, 0 below every range, 1 above every range. False, leaving out alone,
        for text that is not a number (or overflows T) and for a number between two ranges. */
    virtual bool textToNormalizedValue (const String& text, T& out) const;

    virtual String getTextWithUnit() const;

    /** Reads a text as a host or a user types it: a label of a labelled parameter (blanks and
        case ignored), or the start of only one label, gives the position that stands for that
        label, i / (n - 1) of n labels;
        any other text reads as textToNormalizedValue reads it, so the texts valueToText and
        valueToTextWithUnit give read back. The process's locale plays no part. */
    bool textToValue (const String& text, T& out) const;

    /** Stores x as given; readers clamp it. */
    virtual void setValue (T x);

    virtual T toPlain (T x) const;
    virtual String valueToText (T x) const;
    virtual String valueToTextWithUnit (T x) const;

    const String& getName() const noexcept      { return name; }
    const String& getUnit() const noexcept      { return unit; }
    T getValue() const noexcept                 { return value; }
    T getDefaultValue() const noexcept          { return defaultValue; }
    bool isLabeled() const noexcept             { return labeled; }
    int getSliceCount() const noexcept          { return slices.getCount(); }
    const ParameterRangeSlice<T>& getSlice (int index) const    { return *slices[index]; }

private:
    /** The slice that holds x after clamping (the one below a gap when none does); null only
        for a parameter without slices. */
    const ParameterRangeSlice<T>* findSlice (T x) const;
    T safePosition (T x) const;
    bool readTypedNumber (const String& text, T& number) const;

    String name;
    T value;
    T defaultValue;
    String unit;
    OwnedPointersArray<ParameterRangeSlice<T>, ObjectAllocator> slices;
    bool labeled;
};

extern template class GenericParameter<float>;
