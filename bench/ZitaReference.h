#pragma once

#include <zita-convolver.h>

#include <vector>

/**
    zita-convolver at its best for the benchmark: measured FFTW plans, its vector mode, one
    partition size equal to the block size, so that all its work runs in the calling thread and
    each block is answered at once.
*/
class ZitaReference
{
public:
    ZitaReference (std::vector<float> response, int blockSize);
    ~ZitaReference();

    ZitaReference (const ZitaReference&) = delete;
    ZitaReference& operator= (const ZitaReference&) = delete;

    static bool supportsBlockSize (int blockSize) noexcept;
    bool isReady() const noexcept { return ready; }

    /** Exactly one block of the block size. */
    void process (const float* input, float* output);

private:
    std::vector<float> samples;
    int size;
    Convproc processor;
    bool ready = false;
};
