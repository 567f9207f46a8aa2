#include "platform/resample/ResampleImpulseResponse.h"

#include "platform/system/ResidentLibrary.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace
{
// libsoxr brings the OpenMP runtime, which allocates state of its own as it loads and cannot be
// unloaded safely: both are kept from the moment we are loaded.
[[maybe_unused]] const bool resamplerKept = ResidentLibrary::keep (reinterpret_cast<const void*> (&soxr_create));

// Input passes in pieces of this many samples: the library's buffers then stay small enough to be
// reused from the heap rather than mapped, grown and copied for the whole response at once, which
// made a process's first conversion several times slower than later ones. The samples are the same
// for any piece size.
constexpr std::size_t inputPiece = 4096;

// Output is taken in pieces too: asked for the whole rest at once, the library grows its stages'
// buffers to hold it, copying them as they grow (a quarter of a conversion's time at 192 kHz).
constexpr std::size_t outputPiece = 2048;

class Resampler
{
public:
    Resampler (double inputRate, double outputRate)
    {
        // Single-precision samples in and out; the library still computes in double precision at
        // this quality, and rounds once to float as we did after converting in double.
        const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
        quality.passband_end = 0.98;
        const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);
        soxr_error_t error = nullptr;
        resampler = soxr_create (inputRate, outputRate, 1, &error, &io, &quality, &runtime);
        if (error != nullptr)
        {
            soxr_delete (resampler);
            resampler = nullptr;
        }
    }

    ~Resampler() { soxr_delete (resampler); }

    Resampler (const Resampler&) = delete;
    Resampler& operator= (const Resampler&) = delete;

    bool ready() const noexcept { return resampler != nullptr; }

    /** Converts the whole input into output, up to outputLength samples, then drains the filter. */
    bool convert (const float* input, std::size_t inputLength, float* output, std::size_t outputLength)
    {
        std::size_t taken = 0, delivered = 0;
        while (delivered < outputLength)
        {
            const bool draining = taken == inputLength;
            const std::size_t piece = draining ? 0 : std::min (inputPiece, inputLength - taken);
            std::size_t pieceTaken = 0, pieceDelivered = 0;
            if (soxr_process (resampler, draining ? nullptr : input + taken, piece, &pieceTaken, output + delivered,
                              std::min (outputPiece, outputLength - delivered), &pieceDelivered) != nullptr)
                return false;
            taken += pieceTaken;
            delivered += pieceDelivered;
            if (draining && pieceDelivered == 0)
                break;
        }
        return true;
    }

private:
    soxr_t resampler = nullptr;
};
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

    Resampler resampler (inputRate, outputRate);
    if (! resampler.ready())
        return false;
    if (resampler.convert (input, static_cast<std::size_t> (inputLength), output, static_cast<std::size_t> (outputLength)))
        return true;
    std::fill (output, output + outputLength, 0.0f);
    return false;
}
