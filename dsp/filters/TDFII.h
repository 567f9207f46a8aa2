#pragma once

#include "containers/Uncopyable.h"

#include <memory>

/**
    The state of an order-N filter in transposed direct form II, and the step that runs one
    sample through it given the filter's digital coefficients (ascending powers of z^−1,
    denominator[0] taken as 1).
*/
template <typename T>
class TDFII : private Uncopyable
{
public:
    explicit TDFII(int filterOrder)
        : order(filterOrder),
          state(new T[static_cast<std::size_t>(filterOrder + 1)]())
    {
    }

    virtual ~TDFII() = default;

    void reset() noexcept
    {
        for (int i = 0; i <= order; ++i)
            state[i] = T(0);
    }

    T processSample(T x, const T* denominator, const T* numerator) noexcept
    {
        const T y = numerator[0] * x + state[0];
        for (int i = 1; i < order; ++i)
            state[i - 1] = numerator[i] * x + state[i] - denominator[i] * y;
        state[order - 1] = numerator[order] * x - denominator[order] * y;
        return y;
    }

    int getOrder() const noexcept { return order; }

private:
    const int order;
    std::unique_ptr<T[]> state;
};
