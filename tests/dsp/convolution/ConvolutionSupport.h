#pragma once

#include "dsp/convolution/FFTConvolver.h"

#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <vector>

/** The linear convolution of signal and response in double precision, as long as the signal. */
std::vector<double> convolveDirectly (const std::vector<float>& signal, const float* response, int responseLength);

/** The largest absolute value. */
double peakOf (const std::vector<double>& values);

/** Runs the signal through the convolver in calls of the given size. */
std::vector<float> processInCalls (FFTConvolver<float>& convolver, const std::vector<float>& signal, int callSize);

/** Every output sample within tolerance of the expected one; else the first that is not. */
testing::AssertionResult nearEverywhere (const std::vector<float>& output, const std::vector<double>& expected, double tolerance);
