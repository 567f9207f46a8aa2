/*
 * Wraps any processor base so that its kernels and hooks leave a trail. Every hook override
 * appends its name and arguments to calls, and each kernel also tracks the largest frame count it
 * was given. The two refuse flags make the rate and block-size checks fail with Result::ko. The
 * mono-to-stereo kernels only record, then run the base version, while the other kernels apply
 * their own distinctive formulas.
 */
#pragma once

#include "framework/processor/AudioProcessor.h"

#include <string>
#include <vector>

/**
    A processor over Base whose kernels leave a mark that no copy or fill can (mono 2x + 1, dual
    mono 3x + 1) and whose hooks and kernels record their calls, for the dispatch tests.
*/
template <typename Base>
class RecordingProcessor : public Base
{
public:
    RecordingProcessor (int inputs, int outputs, float rate = 44100.0f)
        : Base (inputs, outputs, rate)
    {
    }

    static float mono (float x) { return 2.0f * x + 1.0f; }
    static float dualMono (float x) { return 3.0f * x + 1.0f; }

    std::vector<std::string> calls;
    /* Holds the largest frame count any kernel has received, which shows how finely the base split
       a long block. */
    int longestKernelBlock = 0;
    /* When set, every sample rate check fails, and the same holds for block sizes with the flag
       below. */
    bool refuseRates = false;
    bool refuseBlockSizes = false;

protected:
    Result checkSampleRate (float) override { return refuseRates ? Result::ko : Result::ok; }
    Result checkBlockSize (int) override { return refuseBlockSizes ? Result::ko : Result::ok; }
    void sampleRateChanged (float rate) override { record ("sampleRateChanged", rate); }
    void sampleRateChangedFrom (float from, float to) override { record ("sampleRateChangedFrom", from, to); }
    void blockSizeChanged (int frames) override { record ("blockSizeChanged", frames); }
    void blockSizeChangedFrom (int from, int to) override { record ("blockSizeChangedFrom", from, to); }
    void resetState() override { record ("resetState"); }
    void processingStateChanged (int state) override { record ("processingStateChanged", state); }
    void overrideStateChanged (int state) override { record ("overrideStateChanged", state); }
    void routingModeChanged (int mode) override { record ("routingModeChanged", mode); }

    void processMono (const float* input, float* output, int frames) override
    {
        kernel ("processMono", frames);
        for (int i = 0; i < frames; ++i)
            output[i] = mono (input[i]);
    }

    void processMonoToStereo (const float* input, float* left, float* right, int frames) override
    {
        kernel ("processMonoToStereo", frames);
        Base::processMonoToStereo (input, left, right, frames);
    }

    void processMonoToStereoAlternate (const float* input, float* left, float* right, int frames) override
    {
        kernel ("processMonoToStereoAlternate", frames);
        Base::processMonoToStereoAlternate (input, left, right, frames);
    }

    void processStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames) override
    {
        kernel ("processStereo", frames);
        for (int i = 0; i < frames; ++i)
        {
            outLeft[i] = mono (left[i]);
            outRight[i] = mono (right[i]);
        }
    }

    void processDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames) override
    {
        kernel ("processDualMono", frames);
        for (int i = 0; i < frames; ++i)
        {
            outLeft[i] = dualMono (left[i]);
            outRight[i] = dualMono (right[i]);
        }
    }

private:
    template <typename... Values>
    void record (const char* name, Values... values)
    {
        std::string call = name;
        ((call += ' ', call += std::to_string (static_cast<long long> (values))), ...);
        calls.push_back (call);
    }

    void kernel (const char* name, int frames)
    {
        record (name);
        /* Kept as a running maximum, so it only grows. */
        if (frames > longestKernelBlock)
            longestKernelBlock = frames;
    }
};
