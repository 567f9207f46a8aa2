/*
 * Turns a normalised position into a plain value and a text, and typed text back into a position.
 * Each constructor fills the slices once. Every reader first clamps the position through
 * safePosition, and then findSlice picks the slice that answers it. Typed text passes through
 * readTypedNumber, which strips blanks, case and the unit, and then through the slice ranges;
 * textToValue tries the labels of a labelled parameter first. setValue stores the raw value, so
 * the clamping happens on each read, not on write.
 */
#include "framework/parameters/GenericParameter.h"

#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "framework/parameters/NumericParameterRangeSlice.h"


template <typename T>
GenericParameter<T>::GenericParameter (const String& parameterName, const ParameterRange& range, const String& unitText,
                                       const char* format, T initialValue)
    : name (parameterName), value (initialValue), defaultValue (initialValue), unit (unitText), labeled (false)
{
    // The slice is end-inclusive, so position 1 is held by this slice rather than by none.
    slices.add (new NumericParameterRangeSlice<T> (T (0), T (1), true, range, unitText, format));
}

template <typename T>
GenericParameter<T>::GenericParameter (const String& parameterName, const Array<ParameterRangeSlice<T>*>& givenSlices, T initialValue)
    : name (parameterName), value (initialValue), defaultValue (initialValue), unit (String::emptyString), labeled (false)
{
    // The owning array takes over the pointers. An empty array leaves a parameter without slices:
    // its texts are empty and its plain value is the clamped position itself.
    slices.addAll (givenSlices);

    if (slices.getCount() > 0)
        slices[slices.getCount() - 1]->setEndInclusive (true);
}

template <typename T>
GenericParameter<T>::GenericParameter (const String& parameterName, const Array<String>& labels, T initialValue)
    : name (parameterName), value (initialValue), defaultValue (initialValue), unit (String::emptyString), labeled (true)
{
    const int n = labels.getCount();
    // The width is 1/n, so three labels give borders 0, 1/3, 2/3 and 1. Zero labels give zero
    // width and no slices.
    const T width = n > 0 ? T (1) / static_cast<T> (n) : T (0);
    T previous = T (0);

    for (int i = 0; i < n; ++i)
    {
        const T sum = width + previous;
        // The last border is forced to exactly 1 and included, because the summed float borders
        // can differ from 1; only the last slice holds position 1.
        const bool last = i == n - 1;
        slices.add (new LabeledParameterRangeSlice<T> (previous, last ? T (1) : sum, last, ParameterRange(), labels[i]));
        previous = sum;
    }
}

template <typename T>
T GenericParameter<T>::getPlainValue() const
{
    return toPlain (value);
}

template <typename T>
String GenericParameter<T>::getText() const
{
    return valueToText (value);
}

template <typename T>
String GenericParameter<T>::getSliceText (int index) const
{
    return slices[index]->getTextWithUnit (safePosition (value));
}

template <typename T>
String GenericParameter<T>::getTextWithUnit() const
{
    return valueToTextWithUnit (value);
}

template <typename T>
void GenericParameter<T>::setValue (T x)
{
    value = x;
}

template <typename T>
T GenericParameter<T>::toPlain (T x) const
{
    const T position = safePosition (x);
    const ParameterRangeSlice<T>* slice = findSlice (position);

    // The slice is null only when there are no slices, and then the clamped position itself serves
    // as the plain value.
    if (slice == nullptr)
        return position;

    // toSlicePosition maps the position into the slice's own 0..1, and the slice's range turns
    // that into a plain value; the range works in float, hence the casts.
    return static_cast<T> (ParameterRange::toPlain (slice->getRange(), static_cast<float> (slice->toSlicePosition (position))));
}

template <typename T>
String GenericParameter<T>::valueToText (T x) const
{
    const T position = safePosition (x);
    const ParameterRangeSlice<T>* slice = findSlice (position);
    return slice != nullptr ? slice->getText (position) : String::emptyString;
}

template <typename T>
String GenericParameter<T>::valueToTextWithUnit (T x) const
{
    const T position = safePosition (x);
    const ParameterRangeSlice<T>* slice = findSlice (position);
    return slice != nullptr ? slice->getTextWithUnit (position) : String::emptyString;
}

template <typename T>
bool GenericParameter<T>::textToPlainValue (const String& text, T& out) const
{
    T number;

    // Unlike textToNormalizedValue, this refuses a number outside every range instead of pinning
    // it to 0 or 1.
    if (! readTypedNumber (text, number))
        return false;

    for (const ParameterRangeSlice<T>* slice : slices)
    {
        if (slice->getRange().contains (static_cast<float> (number)))
        {
            // The number is already plain, so it is returned as typed; which slice matched plays
            // no other part.
            out = number;
            return true;
        }
    }

    return false;
}

template <typename T>
bool GenericParameter<T>::textToNormalizedValue (const String& text, T& out) const
{
    T number;

    if (slices.getCount() == 0 || ! readTypedNumber (text, number))
        return false;

    for (const ParameterRangeSlice<T>* slice : slices)
    {
        const ParameterRange& range = slice->getRange();

        if (range.contains (static_cast<float> (number)))
        {
            // With one slice 0..1 over -18..18 and 9 typed, the range gives 0.75, times span 1
            // plus start 0, so 0.75. A slice 0.5..1 would give 0.5 + 0.75 * 0.5 = 0.875.
            const T span = slice->getEnd() - slice->getStart();
            out = slice->getStart() + static_cast<T> (ParameterRange::toNormalized (range, true, static_cast<float> (number))) * span;
            return true;
        }
    }

    // Only the first slice's minimum and the last slice's maximum are compared, so these tests
    // mean below and above every range only while the slices ascend.
    if (number < slices[0]->getRange().min)
    {
        out = T (0);
        return true;
    }

    if (number > slices[slices.getCount() - 1]->getRange().max)
    {
        out = T (1);
        return true;
    }

    // Between two ranges, or on a bound they exclude: no position stands for it.
    return false;
}

template <typename T>
bool GenericParameter<T>::textToValue (const String& text, T& out) const
{
    // A null text skips the label search and reaches textToNormalizedValue, which refuses it.
    if (labeled && ! text.isNull())
    {
        const String typed = text.trim (' ').toLowerCase();
        const int n = slices.getCount();
        int named = -1;

        for (int i = 0; i < n && ! typed.isEmpty(); ++i)
        {
            // The label is asked for its text at its own start; a labelled slice gives its label
            // for any position.
            const String label = slices[i]->getText (slices[i]->getStart()).toLowerCase();

            if (label == typed)
            {
                named = i;
                break;
            }

            // The start of one label alone, as a host cuts a label to its short buffer.
            if (label.startsWith (typed))
                named = named == -1 ? i : -2;
        }

        // named is -1 for no match and -2 for a start shared by two labels, and both fall through
        // to the numeric reading. With "Off" and "On", "o" gives -2, while "of" picks "Off".
        if (named >= 0)
        {
            // The position a host with n - 1 steps shows for the label; a slice too narrow to
            // hold it still answers its own start.
            const T position = n > 1 ? static_cast<T> (named) / static_cast<T> (n - 1) : T (0);
            // Three labels give positions 0, 0.5 and 1, each inside its own slice of width 1/3; a
            // single label gives 0.
            out = slices[named]->holds (position) ? position : slices[named]->getStart();
            return true;
        }
    }

    return textToNormalizedValue (text, out);
}

template <typename T>
const ParameterRangeSlice<T>* GenericParameter<T>::findSlice (T x) const
{
    // Starting from the first slice means a position below every slice's start still gets a slice.
    const ParameterRangeSlice<T>* below = slices.getCount() > 0 ? slices[0] : nullptr;

    for (const ParameterRangeSlice<T>* slice : slices)
    {
        if (slice->holds (x))
            return slice;

        // Keeps the last slice that starts at or below x, so a position in a gap, or on an
        // excluded end, goes to the slice before it.
        if (slice->getStart() <= x)
            below = slice;
    }

    return below;
}

template <typename T>
T GenericParameter<T>::safePosition (T x) const
{
    return static_cast<T> (ParameterRange::clampPosition (static_cast<float> (x), static_cast<float> (defaultValue)));
}

// Blanks around the text, letter case and the unit at its end do not matter: "9 dB", "9db" and
// " +9 " all read as 9 for a parameter in dB.
template <typename T>
bool GenericParameter<T>::readTypedNumber (const String& text, T& number) const
{
    // A null text is refused before any trimming.
    if (text.isNull())
        return false;

    String typed = text.trim (' ').toLowerCase();

    if (! unit.isNullOrEmpty())
    {
        const String lowerUnit = unit.toLowerCase();

        // The length test keeps a unit longer than the text from matching. upToFirstOccurrenceOf
        // then cuts at the unit's first appearance: "9 db" becomes "9 ", which trims to "9".
        if (typed.length() >= lowerUnit.length() && typed.endsWith (lowerUnit))
            typed = typed.upToFirstOccurrenceOf (lowerUnit, false).trim (' ');
    }

    // A number too large for T is refused rather than turned into infinity.
    return ParameterRangeSlice<T>::readNumericText (typed.toCString(), number);
}

// Only float is built here, and the header's extern template stops other translation units from
// building their own copy.
template class GenericParameter<float>;
