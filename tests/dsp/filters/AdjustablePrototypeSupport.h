#pragma once

#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/TDFII.h"

#include <vector>

/** A fourth-order IIR filter whose prototype a test may change, as a redesign would. */
class AdjustablePrototype : public IIRFilter<float, 4, TDFII, bilinearZTransform>
{
public:
    AdjustablePrototype(float rate, const std::vector<float>& numerator, const std::vector<float>& denominator);

    /** Takes up to five coefficients of each polynomial (ascending powers); missing ones are 0. */
    void set(const std::vector<float>& numerator, const std::vector<float>& denominator);
};
