#pragma once

/**
    A polynomial of order N at most, kept as N + 1 coefficients in ascending powers:
    coefficient i multiplies s^i.

    The factorised filter keeps its prototype's numerator and denominator in two of these and
    lets the root finder deflate them in place.
*/
template <typename T, int N>
class FixedOrderPolynomial
{
    static_assert(N >= 0, "a polynomial has at least a constant term");

public:
    FixedOrderPolynomial() = default;
    FixedOrderPolynomial(const FixedOrderPolynomial&) = default;
    FixedOrderPolynomial& operator=(const FixedOrderPolynomial&) = default;
    virtual ~FixedOrderPolynomial() = default;

    static constexpr int maximumOrder = N;

    /** The highest index whose coefficient is not 0 (a NaN counts as not 0); 0 when all are 0. */
    int getDegree() const noexcept
    {
        int degree = N;
        while (degree > 0 && coefficients[degree] == T(0))
            --degree;
        return degree;
    }

    /** The coefficient of the highest power that is not 0, or 0 when all are 0. */
    T getLeadingCoefficient() const noexcept { return coefficients[getDegree()]; }

    void setCoefficients(const T* source) noexcept
    {
        for (int i = 0; i <= N; ++i)
            coefficients[i] = source[i];
    }

    T& operator[](int index) noexcept { return coefficients[index]; }
    const T& operator[](int index) const noexcept { return coefficients[index]; }

    T* data() noexcept { return coefficients; }
    const T* data() const noexcept { return coefficients; }

private:
    T coefficients[N + 1] = {};
};
