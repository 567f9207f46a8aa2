#pragma once

#include "dsp/filters/TFilterCoefficients.h"

#include <cmath>

/**
    A filter section of order N that runs in direct form I, with input and output histories of
    state order M (element 1 holds the previous value, element 2 the one before; element 0 is
    never read).

    The state order may exceed the filter order, so that sections of different orders can hand
    their histories to each other when a cascade is redesigned.
*/
template <typename T>
class TBaseFilter : public TFilterCoefficients<T>
{
public:
    /** A negative state order means the filter order. */
    TBaseFilter(int filterOrder, int requestedStateOrder)
        : TFilterCoefficients<T>(filterOrder),
          stateOrder(requestedStateOrder < 0 ? filterOrder : requestedStateOrder),
          inputHistory(stateOrder + 1),
          outputHistory(stateOrder + 1)
    {
    }

    using TFilterCoefficients<T>::printAnalog;

    /** The analog printout with the gain estimate ("%f") as its gain. */
    String printAnalog() const override { return printAnalogWithGain(); }

    String printAnalogWithGain() const { return this->printAnalog(String(gainEstimate(), "%f")); }

    /** Zeroes both histories. */
    virtual void resetState()
    {
        for (int i = 0; i <= stateOrder; ++i)
        {
            inputHistory.data[i] = T(0);
            outputHistory.data[i] = T(0);
        }
    }

    /** Copies both histories of another section (as far as the shorter state order reaches). */
    virtual void copyState(const TBaseFilter& other)
    {
        const int count = stateOrder < other.stateOrder ? stateOrder : other.stateOrder;
        for (int i = 0; i <= count; ++i)
        {
            inputHistory.data[i] = other.inputHistory.data[i];
            outputHistory.data[i] = other.outputHistory.data[i];
        }
    }

    /** True when no history value is infinite or NaN. */
    bool hasFiniteState() const
    {
        for (int i = 0; i <= stateOrder; ++i)
            if (!std::isfinite(inputHistory.data[i]) || !std::isfinite(outputHistory.data[i]))
                return false;
        return true;
    }

    /** A gain that normalises the analog numerator; see each section. */
    virtual T gainEstimate() const = 0;

    /** The digital magnitude at the angle omega (radians per sample). */
    virtual T magnitude(bool inDecibels, T omega) const
    {
        (void) inDecibels;
        (void) omega;
        return T(0);
    }

    virtual T processSample(T x) = 0;

    virtual void processBlock(const T* input, T* output, int count)
    {
        for (int i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }

    int getStateOrder() const noexcept { return stateOrder; }

    const int stateOrder;
    HeapBlock<T> inputHistory;
    HeapBlock<T> outputHistory;
};
