/*
 * Reference arithmetic for the filter tests, all in double precision. evaluate turns float
 * coefficient arrays into polynomial values, and the gain in dB on the s-plane or on the unit
 * circle follows from their ratio. The other helpers map between frequencies and expand roots back
 * into coefficients.
 */
#include "FilterResponseSupport.h"

#include <complex>

namespace
{
// Horner's rule from the top coefficient down, so coefficients come in ascending powers and the
// numerator and denominator share one order.
std::complex<double> evaluate(const float* coefficients, int order, std::complex<double> x)
{
    std::complex<double> sum = 0.0;
    for (int i = order; i >= 0; --i)
        sum = sum * x + static_cast<double>(coefficients[i]);
    return sum;
}
} // namespace

double analogGainDb(const float* numerator, const float* denominator, int order, double omega)
{
    const std::complex<double> s(0.0, omega);
    return 20.0 * std::log10(std::abs(evaluate(numerator, order, s) / evaluate(denominator, order, s)));
}

double digitalGainDb(const float* numerator, const float* denominator, int order, double omega)
{
    // Coefficients are in powers of z^-1, so the polynomial is evaluated at z^-1 = e^{-jω} rather
    // than at z.
    const std::complex<double> zInverse = std::polar(1.0, -omega);
    return 20.0 * std::log10(std::abs(evaluate(numerator, order, zInverse)
                                      / evaluate(denominator, order, zInverse)));
}

double angleOf(double frequency, double sampleRate)
{
    return 2.0 * std::numbers::pi * frequency / sampleRate;
}

double warpedAnalogFrequency(double omega, double sampleRate)
{
    // Inverse of ω = 2·atan(Ω/(2fs)); for example, ω = π/2 at fs = 48000 gives 96000 rad/s.
    return 2.0 * sampleRate * std::tan(omega / 2.0);
}

std::vector<float> polynomialFromRoots(double leading, const std::vector<double>& realRoots,
                                       const std::vector<std::pair<double, double>>& complexPairs)
{
    // Starts from the constant c. Each multiply convolves the coefficients with a factor and
    // raises the degree by that factor's degree.
    std::vector<double> c { leading };
    const auto multiply = [&c](const std::vector<double>& factor)
    {
        std::vector<double> product(c.size() + factor.size() - 1, 0.0);
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = 0; j < factor.size(); ++j)
                product[i + j] += c[i] * factor[j];
        c = product;
    };
    for (double r : realRoots)
        multiply({ -r, 1.0 });
    for (const auto& [re, im] : complexPairs)
        multiply({ re * re + im * im, -2.0 * re, 1.0 });
    return std::vector<float>(c.begin(), c.end());
}
