#include "dsp/convolution/ConvolverHandOver.h"

namespace
{
    constexpr float responseThreshold = 1.0e-6f;
}

ConvolverHandOver::ConvolverHandOver() = default;

void ConvolverHandOver::publish (const float* samples, int length)
{
    publishFrom (samples, length, lastPublished->getBlockSize(), responseThreshold);
}

void ConvolverHandOver::publishUnitImpulse()
{
    publishFrom (FFTConvolver<float>::getUnitImpulse(), FFTConvolver<float>::unitImpulseLength,
                 lastPublished->getBlockSize(), 0.0f);
}

void ConvolverHandOver::publishBlockSize (int blockSize)
{
    publishFrom (lastPublished->getResponse(), lastPublished->getLength(), blockSize, responseThreshold);
}

void ConvolverHandOver::publishFrom (const float* samples, int length, int blockSize, float threshold)
{
    // Both exchanges are acquire-release: taking the slot back here must also see the audio
    // thread's last block with the convolver it left, before this thread writes into it.
    auto* withdrawn = pending.exchange (nullptr, std::memory_order_acq_rel);
    auto* free = withdrawn != nullptr ? withdrawn
                                      : (lastPublished == &convolvers[0] ? &convolvers[1] : &convolvers[0]);

    try
    {
        if (defersBuilds)
            free->keep (samples, length, blockSize, threshold, partitioning);
        else
            free->build (samples, length, blockSize, threshold, partitioning);
    }
    catch (...)
    {
        // Half built, it is published as nothing; the other one is what the audio thread plays,
        // and so the one not to touch next time.
        lastPublished = free == &convolvers[0] ? &convolvers[1] : &convolvers[0];
        throw;
    }

    lastPublished = free;
    lastBuilt = ! defersBuilds;
    pending.store (free, std::memory_order_release);
}

void ConvolverHandOver::buildDeferred()
{
    if (lastBuilt)
        return;

    // Not processed yet: taken back from the hand-over while it is partitioned, then handed over again.
    pending.exchange (nullptr, std::memory_order_acq_rel);
    lastPublished->partition();
    lastBuilt = true;
    pending.store (lastPublished, std::memory_order_release);
}

void ConvolverHandOver::adoptLatest() noexcept
{
    // Most blocks find nothing published: a plain load sees that without a locked exchange.
    if (pending.load (std::memory_order_relaxed) == nullptr)
        return;
    if (auto* published = pending.exchange (nullptr, std::memory_order_acq_rel))
        active = published;
}

void ConvolverHandOver::process (const float* input, float* output, int count) noexcept
{
    adoptLatest();
    active->process (input, output, count);
}
