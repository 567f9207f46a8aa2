#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// One thread holds the samples while another reads a new file into the same record: the filler
// must not free the held buffer, and must go on once the holder lets go.
TEST (AudioFileConcurrency, AFillerWaitsForTheHolderToLetGo)
{
    TemporaryFolder folder;
    const std::string first = folder / "first.wav";
    const std::string second = folder / "second.wav";
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("data", Bytes().u16le (0x4000).u16le (0x4000), false))
        .writeTo (first);
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("data", Bytes().u16le (0xC000), false))
        .writeTo (second);

    AudioFile file;
    ASSERT_EQ (file.read (first.c_str(), 0, 0, false), AudioFile::ok);

    std::atomic<bool> holding { false };
    std::atomic<bool> fillerDone { false };
    float heldSum = 0.0f;

    std::thread holder ([&]
    {
        const float* samples = file.channelData (0, true);
        holding.store (true);
        // Keep reading the held samples for a while: the filler must not touch them meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
        while (std::chrono::steady_clock::now() < until)
            heldSum = samples[0] + samples[1];
        EXPECT_FALSE (fillerDone.load());
        file.channelData (0, false);
    });

    while (! holding.load())
        std::this_thread::yield();

    EXPECT_EQ (file.read (second.c_str(), 0, 0, false), AudioFile::ok);
    fillerDone.store (true);
    holder.join();

    EXPECT_EQ (heldSum, 1.0f);
    ASSERT_EQ (file.frameCount(), 1u);
    EXPECT_EQ (file.channelData (0, false)[0], -0.5f);
}

// A holder asks for the second channel while a filler switches between a stereo and a mono
// file: the channel must be checked against the buffer it is given, not against a channel count
// read before the buffer was held, which may belong to the file before.
TEST (AudioFileConcurrency, AHeldChannelAlwaysBelongsToTheHeldBuffer)
{
    TemporaryFolder folder;
    const std::string stereo = folder / "stereo.wav";
    const std::string mono = folder / "mono.wav";
    constexpr uint32_t frames = 64;
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 2, 44100, 16), false).chunk ("data", Bytes().zeros (frames * 4), false))
        .writeTo (stereo);
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("data", Bytes().zeros (frames * 2), false))
        .writeTo (mono);

    AudioFile file;
    std::atomic<bool> fillerDone { false };

    std::thread holder ([&]
    {
        float sum = 0.0f;
        while (! fillerDone.load())
            if (const float* right = file.channelData (1, true))
            {
                sum += right[frames - 1];
                file.channelData (1, false);
            }
        EXPECT_EQ (sum, 0.0f);
    });

    for (int round = 0; round < 300; ++round)
    {
        EXPECT_EQ (file.read (stereo.c_str(), 0, 0, false), AudioFile::ok);
        EXPECT_EQ (file.read (mono.c_str(), 0, 0, false), AudioFile::ok);
    }

    fillerDone.store (true);
    holder.join();
}
