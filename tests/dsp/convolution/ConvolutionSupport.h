#pragma once

#include <cstdint>
#include <vector>

/** Uniform noise in [-1, 1), the same for the same seed. */
std::vector<float> makeNoise (int count, std::uint32_t seed);

/** The linear convolution of signal and response in double precision, as long as the signal. */
std::vector<double> convolveDirectly (const std::vector<float>& signal, const float* response, int responseLength);

/** The largest absolute value. */
double peakOf (const std::vector<double>& values);
