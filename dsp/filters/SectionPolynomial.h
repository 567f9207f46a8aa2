#pragma once

#include <complex>

/**
    One section of a factorised transfer function: a monic numerator and denominator of order
    2 at most, ascending powers of s, and the order of the section object that will run it.
*/
struct SectionPolynomial
{
    float numerator[3] = {};
    float denominator[3] = {};
    int order = 1;
};

/**
    Groups the zeros and poles into sections, visiting the poles in order: each pole not yet
    used, with the zero paired with it (map: zero index → pole index, −1 for none), gives one
    section; complex poles take their conjugate along, a complex zero its conjugate and that
    zero's pole. Products of two roots keep their real parts only.

    @returns the number of sections written, at most maximumSections.
*/
int buildSectionPolynomials(const std::complex<float>* zeros, int zeroCount,
                            const std::complex<float>* poles, int poleCount, const int* map,
                            SectionPolynomial* sections, int maximumSections);
