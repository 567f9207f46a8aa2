#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

/** Frequency responses computed in double precision, the yardstick of the filter tests. */

/** |N(jω)/D(jω)| in dB of an analog transfer function (ascending powers of s). */
double analogGainDb(const float* numerator, const float* denominator, int order, double omega);

/** |B(e^jω)/A(e^jω)| in dB of a digital transfer function (ascending powers of z^−1). */
double digitalGainDb(const float* numerator, const float* denominator, int order, double omega);

/** 2π·f/fs. */
double angleOf(double frequency, double sampleRate);

/** The analog frequency (rad/s) that the bilinear transform at fs maps to the angle ω. */
double warpedAnalogFrequency(double omega, double sampleRate);

/** Coefficients (ascending powers) of c·Π(s − r) over real roots and conjugate pairs re ± j·im. */
std::vector<float> polynomialFromRoots(double leading, const std::vector<double>& realRoots,
                                       const std::vector<std::pair<double, double>>& complexPairs);

/**
    The gain in dB of a sine at the frequency after it ran through process(input, output, count)
    for two seconds: the peak of the last 0.5 s over the input's amplitude.
*/
template <typename Process>
double steadyStateSineGainDb(Process&& process, double frequency, double sampleRate)
{
    constexpr int blockSize = 256;
    const int total = static_cast<int>(2.0 * sampleRate);
    const int measured = static_cast<int>(0.5 * sampleRate);
    std::vector<float> block(blockSize);
    double peak = 0.0;
    for (int start = 0; start < total; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            block[static_cast<size_t>(i)] = static_cast<float>(
                0.5 * std::sin(2.0 * std::numbers::pi * frequency * (start + i) / sampleRate));
        process(block.data(), block.data(), blockSize);
        if (start >= total - measured)
            for (float v : block)
                peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    return 20.0 * std::log10(peak / 0.5);
}
