/*
 * Reference helpers for the convolution tests: an exact direct convolution in double precision, a
 * peak used to scale tolerances, a driver that feeds a convolver in calls of one size, and a
 * per-sample comparison that reports the first miss.
 */
#include "dsp/convolution/ConvolutionSupport.h"

#include <algorithm>
#include <cmath>

std::vector<double> convolveDirectly (const std::vector<float>& signal, const float* response, int responseLength)
{
    std::vector<double> output (signal.size(), 0.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        // Sample i sums at most i + 1 taps because the signal counts as zero before its start;
        // with a 3-tap response, sample 0 is response[0] * signal[0] and sample 1 is response[0] *
        // signal[1] + response[1] * signal[0].
        const auto taps = std::min<std::size_t> (static_cast<std::size_t> (responseLength), i + 1);
        double sum = 0.0;
        for (std::size_t j = 0; j < taps; ++j)
            sum += static_cast<double> (response[j]) * static_cast<double> (signal[i - j]);
        output[i] = sum;
    }
    return output;
}

double peakOf (const std::vector<double>& values)
{
    // Starting at zero, an empty vector gives a peak of 0.
    double peak = 0.0;
    for (double value : values)
        peak = std::max (peak, std::abs (value));
    return peak;
}

std::vector<float> processInCalls (FFTConvolver<float>& convolver, const std::vector<float>& signal, int callSize)
{
    std::vector<float> output (signal.size());
    const int total = static_cast<int> (signal.size());
    // The last call takes whatever is left: 1000 samples in calls of 64 make 15 full calls and one
    // of 40.
    for (int start = 0; start < total; start += callSize)
        convolver.process (signal.data() + start, output.data() + start, std::min (callSize, total - start));
    return output;
}

testing::AssertionResult nearEverywhere (const std::vector<float>& output, const std::vector<double>& expected, double tolerance)
{
    if (output.size() != expected.size())
        return testing::AssertionFailure() << output.size() << " samples where " << expected.size() << " were expected";
    for (std::size_t i = 0; i < output.size(); ++i)
        if (! (std::abs (static_cast<double> (output[i]) - expected[i]) <= tolerance))
            return testing::AssertionFailure() << "sample " << i << " is " << output[i] << ", expected " << expected[i] << " within " << tolerance;
    return testing::AssertionSuccess();
}
