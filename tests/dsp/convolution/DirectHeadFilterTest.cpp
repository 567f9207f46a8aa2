/*
 * Checks DirectHeadFilter, which convolves with a fixed number of taps directly. For each vector
 * path the CPU supports, for piece sizes from 1 to a whole block, and in place or not, the output
 * must equal the double-precision convolution plus a second stream added in. At each block end the
 * filter's block() must hold the last 64 inputs, and a second test checks that reset() drops all
 * earlier input.
 */
#include "dsp/convolution/DirectHeadFilter.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Each path, fed in pieces of any length that end at the blocks' ends, gives the direct sum of
// the taps over the stream, with what it is asked to add; a piece may be its own output.
TEST (DirectHeadFilter, EveryPathGivesTheDirectSumForAnyPieces)
{
    using Path = DirectHeadFilter::Path;
    constexpr int taps = 64, length = 1000;
    const auto response = makeNoise (50, 1);   // shorter than the taps: the rest are zeros
    const auto signal = makeNoise (length, 2);
    const auto added = makeNoise (length, 3);
    auto expected = convolveDirectly (signal, response.data(), 50);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] += added[i];

    for (Path path : { Path::sse2, Path::avx2Fma, Path::avx512 })
    for (int pieceSize : { 1, 5, 8, 16, 33, 64 })
    for (bool inPlace : { false, true })
    {
        // Paths the running CPU lacks are skipped, not failed.
        if (! DirectHeadFilter::canRun (path))
            continue;
        SCOPED_TRACE (testing::Message() << "path " << static_cast<int> (path) << " pieces of " << pieceSize << (inPlace ? " in place" : ""));
        DirectHeadFilter filter;
        filter.prepare (response.data(), 50, taps);
        ASSERT_EQ (filter.getLength(), taps);

        // In place, the buffer starts as a copy of the signal and serves as both input and output;
        // otherwise it starts at -9, so any sample left unwritten fails.
        std::vector<float> output (inPlace ? signal : std::vector<float> (length, -9.0f));
        for (int start = 0, position = 0; start < length;)
        {
            // A piece stops at the block's end as well as at its requested size: pieces of 33 go
            // 33, 31, 33, 31 and so on.
            const int piece = std::min ({ pieceSize, taps - position, length - start });
            const float* input = inPlace ? output.data() + start : signal.data() + start;
            filter.process (input, added.data() + start, output.data() + start, position, piece, path);
            start += piece;
            position += piece;
            if (position == taps)
            {
                // At a block's end block() must hold that block's 64 inputs, read from the
                // original signal because in place the buffer now holds output.
                for (int i = 0; i < taps; ++i)
                    ASSERT_EQ (filter.block()[i], signal[static_cast<std::size_t> (start - taps + i)]);
                filter.blockDone();
                position = 0;
            }
        }
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], 1e-5) << i;
    }
}

TEST (DirectHeadFilter, ResetForgetsEarlierInput)
{
    const auto response = makeNoise (64, 4);
    const auto noise = makeNoise (40, 5);
    const std::vector<float> impulse = [] { std::vector<float> v (64, 0.0f); v[0] = 1.0f; return v; }();
    const std::vector<float> zeros (64, 0.0f);

    DirectHeadFilter filter;
    filter.prepare (response.data(), 64, 64);
    std::vector<float> output (64);
    // Only 40 of the 64 samples are fed, leaving a part-filled block and history for reset() to
    // clear.
    filter.process (noise.data(), zeros.data(), output.data(), 0, 40);
    filter.reset();
    filter.process (impulse.data(), zeros.data(), output.data(), 0, 64);
    // With the history cleared, an impulse returns the response tap for tap.
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (output[static_cast<std::size_t> (i)], response[static_cast<std::size_t> (i)], 1e-7) << i;
}
