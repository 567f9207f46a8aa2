#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/FFTConvolver.h"

#include <atomic>

/**
    Passes finished convolvers from the main thread to the audio thread without either side
    waiting: one channel's pair of convolvers with the active, pending and last published roles.

    The main thread publishes (a new response, the unit impulse, or the last response at a new
    block size): it withdraws a publication the audio thread has not adopted yet, builds into the
    convolver the audio thread neither uses nor can adopt, and publishes that one. The audio
    thread adopts the latest publication at the start of each block and processes with it; it
    never builds, frees or waits. Only one thread publishes.

    @code
        // main thread
        handOver.publish (response, length);
        // audio thread, every block
        handOver.process (input, output, numSamples);
    @endcode
*/
class ConvolverHandOver : private Uncopyable
{
public:
    /** Both convolvers start as the default unit impulse; the first is active. */
    ConvolverHandOver();

    // ---- main thread ----

    /** Publishes a response, trimmed at 1e-6, at the last published block size. */
    void publish (const float* samples, int length);

    /** Publishes the unit impulse at the last published block size. */
    void publishUnitImpulse();

    /** Publishes the last published response again at a new block size. */
    void publishBlockSize (int blockSize);

    /** How the convolvers published from now on are partitioned: automatic unless set. */
    void setPartitioning (PartitionPlan::Choice choice) noexcept { partitioning = choice; }

    /** Deferred, a publication only keeps its response (getLastPublished() tells its length and
        samples) until buildDeferred() partitions it: for convolvers that only the publishing
        thread processes, and not at every block size they are given. */
    void setBuildsDeferred (bool shouldDefer) noexcept { defersBuilds = shouldDefer; }

    /** Partitions the last publication where it was only kept; call before processing it. */
    void buildDeferred();

    /** The convolver published last; read it, never change it. */
    const FFTConvolver<float>& getLastPublished() const noexcept { return *lastPublished; }

    // ---- audio thread ----

    /** Adopts the latest publication, if any; call at the start of a block. */
    void adoptLatest() noexcept;

    /** Adopts the latest publication, then convolves one block with the active convolver. */
    void process (const float* input, float* output, int count) noexcept;

    FFTConvolver<float>& getActive() noexcept { return *active; }

private:
    void publishFrom (const float* samples, int length, int blockSize, float threshold);

    FFTConvolver<float> convolvers[2];
    FFTConvolver<float>* active = &convolvers[0];          // audio thread only
    FFTConvolver<float>* lastPublished = &convolvers[0];   // main thread only
    std::atomic<FFTConvolver<float>*> pending { nullptr };
    PartitionPlan::Choice partitioning = PartitionPlan::Choice::automatic;   // main thread only
    bool defersBuilds = false, lastBuilt = true;                            // main thread only
};
