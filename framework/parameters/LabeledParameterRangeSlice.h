#pragma once

#include "framework/parameters/ParameterRangeSlice.h"

/**
    A slice that shows one fixed label for every position it holds: the "Off" and "On" of a
    toggle, or the names of a choice.
*/
template <typename T>
class LabeledParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    LabeledParameterRangeSlice (T start, T end, bool endInclusive, const ParameterRange& range, const String& label);

    String getText (T x) const override;
    String getTextWithUnit (T x) const override;

    const String& getLabel() const noexcept    { return label; }

private:
    String label;
};

extern template class LabeledParameterRangeSlice<float>;
