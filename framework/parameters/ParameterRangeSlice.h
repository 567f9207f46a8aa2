#pragma once

#include "foundation/text/String.h"
#include "framework/parameters/ParameterRange.h"

/**
    A piece [start, end) of a parameter's normalised axis (with end included when endInclusive
    is set) and the plain range its positions map onto: start maps to range.min, end to
    range.max. A parameter owns its slices in ascending order; each slice prints the values it
    holds in its own way (NumericParameterRangeSlice, LabeledParameterRangeSlice).
*/
template <typename T>
class ParameterRangeSlice
{
public:
    ParameterRangeSlice (T start, T end, bool endInclusive, const ParameterRange& range);
    virtual ~ParameterRangeSlice() = default;

    /** Same borders, same end flag and the same range in every field (floats by ==). */
    virtual bool equals (const ParameterRangeSlice& other) const;
    virtual bool differs (const ParameterRangeSlice& other) const;

    virtual String getText (T x) const = 0;
    virtual String getTextWithUnit (T x) const = 0;

    /** Whether position x belongs to this slice: start <= x < end, or x == end when the end
        is included. A border between two slices belongs to the upper one. */
    bool holds (T x) const;

    /** x as a position within the slice's own range, 0 at start and 1 at end. */
    T toSlicePosition (T x) const;

    T getStart() const noexcept                        { return start; }
    T getEnd() const noexcept                          { return end; }
    bool isEndInclusive() const noexcept               { return endInclusive; }
    const ParameterRange& getRange() const noexcept    { return range; }

    void setEndInclusive (bool shouldIncludeEnd) noexcept    { endInclusive = shouldIncludeEnd; }

    /** True when the whole text reads as one number (leading white space allowed, nothing after
        it); read the same way in every locale, so "9,5" is never a number. */
    static bool isNumericText (const char* text);

    /** Reads text that is one number as a T, the same way; false, leaving value alone, for
        any other text and for a number too large for T. */
    static bool readNumericText (const char* text, T& value);

protected:
    T start;
    T end;
    bool endInclusive;
    ParameterRange range;
};

extern template class ParameterRangeSlice<float>;
