/*
 * Builds a fourth-order IIR filter from prototype polynomials that a test supplies. The
 * constructor gives the rate to the base, then set pads each polynomial with zeros up to five
 * coefficients, ignores any beyond five, and passes both to setPrototype.
 */
#include "AdjustablePrototypeSupport.h"

AdjustablePrototype::AdjustablePrototype(float rate, const std::vector<float>& numerator,
                                         const std::vector<float>& denominator)
    : IIRFilter<float, 4, TDFII, bilinearZTransform>(rate)
{
    set(numerator, denominator);
}

void AdjustablePrototype::set(const std::vector<float>& numerator, const std::vector<float>& denominator)
{
    float n[5] = {}, d[5] = {};
    for (size_t i = 0; i < 5; ++i)
    {
        n[i] = i < numerator.size() ? numerator[i] : 0.0f;
        d[i] = i < denominator.size() ? denominator[i] : 0.0f;
    }
    setPrototype(n, d);
}
