#pragma once

#include "containers/HeapBlock.h"
#include "containers/Uncopyable.h"
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/TransferFunctionText.h"

/**
    The coefficients of one filter section of order N, kept in both domains: the analog
    transfer function N(s)/D(s) and its digital counterpart from the bilinear transform.

    Arrays hold N + 1 coefficients in ascending powers (s^i, or z^−i); the digital denominator's
    constant term is 1 after a design. The sections of the factorised filter derive from it.
*/
template <typename T>
class TFilterCoefficients : private Uncopyable
{
public:
    /** Zeroed arrays of order + 1 coefficients each; none when the order is negative. */
    explicit TFilterCoefficients(int filterOrder)
        : order(filterOrder),
          analogDenominator(filterOrder + 1),
          analogNumerator(filterOrder + 1),
          digitalDenominator(filterOrder + 1),
          digitalNumerator(filterOrder + 1)
    {
    }

    virtual ~TFilterCoefficients() = default;

    /** Zeroes all four arrays. */
    virtual void clear()
    {
        for (int i = 0; i <= order; ++i)
        {
            analogDenominator.data[i] = T(0);
            analogNumerator.data[i] = T(0);
            digitalDenominator.data[i] = T(0);
            digitalNumerator.data[i] = T(0);
        }
    }

    /** The digital transfer function as text (see transferFunctionText()). */
    virtual String printDigital() const
    {
        return transferFunctionText("Digital Filter TF = ", digitalNumerator.data, digitalDenominator.data, order, true);
    }

    /** The analog transfer function as text. */
    virtual String printAnalog() const { return printAnalog(String()); }

    /** The analog transfer function as text, with " Gain = " and the text when it is not empty. */
    virtual String printAnalog(const String& gainText) const
    {
        return transferFunctionText("Analog Filter TF = ", analogNumerator.data, analogDenominator.data, order, false, gainText);
    }

    /** Fills the digital arrays from the analog ones by the bilinear transform at the rate. */
    void designDigital(float sampleRate)
    {
        if (order >= 0)
            bilinearTransform(analogDenominator.data, analogNumerator.data,
                              digitalDenominator.data, digitalNumerator.data, order, sampleRate);
    }

    int getOrder() const noexcept { return order; }

    const int order;
    HeapBlock<T> analogDenominator;
    HeapBlock<T> analogNumerator;
    HeapBlock<T> digitalDenominator;
    HeapBlock<T> digitalNumerator;
};
