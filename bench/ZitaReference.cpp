/*
 * Runs zita-convolver on one input, one output and one impulse response, set up in the constructor
 * and run one block per process call. If the block size is outside the library's partition range,
 * or any setup call fails, ready stays false.
 */
#include "ZitaReference.h"

#include <cstring>

ZitaReference::ZitaReference (std::vector<float> response, int blockSize)
    : samples (std::move (response)), size (blockSize)
{
    if (! supportsBlockSize (blockSize))
        return;

    const auto length = static_cast<unsigned> (samples.size());
    const auto block = static_cast<unsigned> (blockSize);
    processor.set_options (Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    // Giving the same block size for all three partition arguments makes one partition size; the
    // && chain stops at the first failing call.
    ready = processor.configure (1, 1, length, block, block, block, 0.0f) == 0
         && processor.impdata_create (0, 0, 1, samples.data(), 0, static_cast<int> (length)) == 0
         && processor.start_process (0, 0) == 0;
}

ZitaReference::~ZitaReference()
{
    processor.stop_process();
    processor.cleanup();
}

bool ZitaReference::supportsBlockSize (int blockSize) noexcept
{
    return blockSize >= static_cast<int> (Convproc::MINPART) && blockSize <= static_cast<int> (Convproc::MAXPART);
}

void ZitaReference::process (const float* input, float* output)
{
    std::memcpy (processor.inpdata (0), input, sizeof (float) * static_cast<std::size_t> (size));
    processor.process (false);
    std::memcpy (output, processor.outdata (0), sizeof (float) * static_cast<std::size_t> (size));
}
