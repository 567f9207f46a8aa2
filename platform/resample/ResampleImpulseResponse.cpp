#include "platform/resample/ResampleImpulseResponse.h"

#include "platform/system/ResidentLibrary.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
// libsoxr brings the OpenMP runtime, which allocates state of its own as it loads and cannot be
// unloaded safely: both are kept from the moment we are loaded.
[[maybe_unused]] const bool resamplerKept = ResidentLibrary::keep (reinterpret_cast<const void*> (&soxr_oneshot));
}

bool resampleImpulseResponse (const float* input, int inputLength, float* output, int outputLength,
                              double inputRate, double outputRate)
{
    if (output == nullptr || outputLength <= 0)
        return false;
    std::fill (output, output + outputLength, 0.0f);
    if (input == nullptr || inputLength <= 0 || ! std::isfinite (inputRate) || ! std::isfinite (outputRate)
        || inputRate <= 0.0 || outputRate <= 0.0)
        return false;

    const std::vector<double> in (input, input + inputLength);
    std::vector<double> out (static_cast<std::size_t> (outputLength), 0.0);

    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    quality.passband_end = 0.98;
    const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);

    std::size_t delivered = 0;
    const soxr_error_t error = soxr_oneshot (inputRate, outputRate, 1, in.data(), in.size(), nullptr,
                                             out.data(), out.size(), &delivered, &io, &quality, &runtime);
    if (error != nullptr)
        return false;

    std::transform (out.begin(), out.begin() + static_cast<std::ptrdiff_t> (std::min (delivered, out.size())), output,
                    [] (double sample) { return static_cast<float> (sample); });
    return true;
}
