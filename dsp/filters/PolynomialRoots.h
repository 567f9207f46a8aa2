#pragma once

#include <complex>

/**
    The complex roots of a polynomial, held in place so that finding them never touches the
    heap (the audio thread factorises filters while it runs).

    Built by polynomialRoots(); roots stand in the order the root finder found them.
*/
class PolynomialRoots
{
public:
    /** The highest degree whose roots can be held. */
    static constexpr int maximumCount = 17;

    int getCount() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    float getReal(int index) const noexcept { return parts[2 * index]; }
    float getImaginary(int index) const noexcept { return parts[2 * index + 1]; }
    std::complex<float> get(int index) const noexcept { return { getReal(index), getImaginary(index) }; }

private:
    friend PolynomialRoots polynomialRoots(float* coefficients, int n);

    int count = 0;
    float parts[2 * maximumCount] = {};
};

/**
    Finds the roots of c[0] + c[1]·s + ... + c[n]·s^n by Laguerre's method with deflation.

    Roots go to roots[2i] (real part) and roots[2i + 1] (imaginary part), 2n floats: roots at 0
    first, then the iterated ones, then the last one or two in closed form; real roots have an
    imaginary part of exactly 0. The coefficients are overwritten by the deflation.

    @returns the effective degree (the highest index whose coefficient is not 0), or −1 when the
             iteration budget of n × 1000 steps ran out; the roots found until then are stored.
*/
int findPolynomialRoots(float* coefficients, float* roots, int n);

/**
    The roots of a polynomial of degree n at most, after lowering n past zero coefficients at the
    top. Polynomials of degree 2 or less are left unchanged; higher ones are deflated in place.
    None when the degree is 0, below 0, or above PolynomialRoots::maximumCount.
*/
PolynomialRoots polynomialRoots(float* coefficients, int n);
