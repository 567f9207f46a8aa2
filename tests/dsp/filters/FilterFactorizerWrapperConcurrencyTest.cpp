/*
 * Runs FilterFactorizerWrapper::process on a second thread, the way an audio thread would.
 * Meanwhile the main thread keeps posting redesigns, either alternating rates or swapping the
 * prototype's denominator. processUntil records what the audio thread sees in an AudioThreadLog,
 * which is read only after join. Output must stay finite and bounded, and getCrossfadeLength must
 * only report lengths of posted rates.
 */
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include "AdjustablePrototypeSupport.h"
#include "FilterResponseSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Resonance = SpeakerResonanceFilter<float>;

/** What the audio thread saw while the main thread kept posting redesigns. */
struct AudioThreadLog
{
    bool allFinite = true;
    float largest = 0.0f;
    // Set once any block reports a crossfade length not in the allowed list, and never cleared.
    bool unexpectedLength = false;
    int blocks = 0;
};

/** Runs process() on its own thread until stopped, the way a host's audio thread would. */
template <typename Wrapper>
AudioThreadLog processUntil(Wrapper& wrapper, const std::atomic<bool>& stop, std::initializer_list<int> lengths)
{
    AudioThreadLog log;
    std::vector<float> block(64);
    int sample = 0;
    // Runs until stopped and at least 100 blocks are done, so some processing is always checked
    // even if the posts finish first.
    while (!stop.load(std::memory_order_acquire) || log.blocks < 100)
    {
        for (float& v : block)
            v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 100.0 * sample++ / 44100.0));
        wrapper.process(block.data(), block.data(), 64);
        for (float v : block)
        {
            log.allFinite = log.allFinite && std::isfinite(v);
            log.largest = std::max(log.largest, std::fabs(v));
        }
        bool known = false;
        // The allowed lengths are rate/100, for example 441 at 44.1 kHz.
        for (int length : lengths)
            known = known || wrapper.getCrossfadeLength() == length;
        log.unexpectedLength = log.unexpectedLength || !known;
        ++log.blocks;
    }
    return log;
}
} // namespace

TEST(FilterFactorizerWrapperConcurrency, RateChangesPostedWhileTheAudioThreadRuns)
{
    FilterFactorizerWrapper<float, Resonance, 4> wrapper(std::make_unique<Resonance>(44100.0f), 1, 0, 0, 1, 1000.0f, false);
    std::atomic<bool> stop { false };
    AudioThreadLog log;
    // log is written only on the audio thread and read after join, which orders those writes
    // before the reads.
    std::thread audio([&] { log = processUntil(wrapper, stop, { 441, 480 }); });

    // The last post, at i = 1999 (odd), is 44.1 kHz.
    for (int i = 0; i < 2000; ++i)
        wrapper.setSampleRate(i % 2 == 0 ? 48000.0f : 44100.0f);
    // The release store pairs with the acquire load in processUntil.
    stop.store(true, std::memory_order_release);
    audio.join();

    EXPECT_TRUE(log.allFinite);
    // The input peaks at 0.5, so 2.0 leaves room for the filter's gain while still catching a
    // blow-up.
    EXPECT_LT(log.largest, 2.0f);
    EXPECT_FALSE(log.unexpectedLength);

    // The last post (44.1 kHz) is the one in use once the audio thread takes it.
    float x = 0.0f;
    wrapper.process(&x, &x, 1);
    EXPECT_EQ(wrapper.getCrossfadeLength(), 441);
}

TEST(FilterFactorizerWrapperConcurrency, PrototypeChangesCrossfadeWhileTheAudioThreadRuns)
{
    const auto numerator = polynomialFromRoots(1.0, { -176.0, -11500.0 }, { { -433.0, 317.0 } });
    const auto denominatorWithPairAt = [](double hz)
    {
        const double w = 2.0 * std::numbers::pi * hz;
        return polynomialFromRoots(1.0, { -276.0, -24000.0 }, { { -w / 2.56, w * 0.9 } });
    };
    const std::vector<float> denominators[2] = { denominatorWithPairAt(72.0), denominatorWithPairAt(300.0) };

    FilterFactorizerWrapper<float, AdjustablePrototype, 4> wrapper(
        std::make_unique<AdjustablePrototype>(44100.0f, numerator, denominators[0]), 1, 0, 0, 1, 1000.0f, false);
    std::atomic<bool> stop { false };
    AudioThreadLog log;
    std::thread audio([&] { log = processUntil(wrapper, stop, { 441 }); });

    for (int i = 0; i < 500; ++i)
    {
        // (i + 1) % 2 starts with the 300 Hz denominator, so every post differs from the design in
        // use.
        wrapper.getFilter().set(numerator, denominators[(i + 1) % 2]);
        wrapper.setSampleRate(44100.0f);
        // Yielding gives the audio thread a chance to run between posts.
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();

    EXPECT_TRUE(log.allFinite);
    // The rate never changes, so 441 is the only valid length.
    EXPECT_FALSE(log.unexpectedLength);
}
