#include "engine/CheckedImpulseResponse.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Refusal = PreparedImpulseResponse::Refusal;

    void put16 (std::string& bytes, uint32_t value)
    {
        bytes += char (value & 0xff);
        bytes += char ((value >> 8) & 0xff);
    }

    void put32 (std::string& bytes, uint32_t value)
    {
        put16 (bytes, value & 0xffff);
        put16 (bytes, value >> 16);
    }

    /** A mono 32-bit float WAV at 48 kHz. */
    std::string floatWav (const std::vector<float>& samples)
    {
        const auto dataBytes = uint32_t (samples.size() * 4);
        std::string bytes = "RIFF";
        put32 (bytes, 36 + dataBytes);
        bytes += "WAVEfmt ";
        put32 (bytes, 16);
        put16 (bytes, 3);
        put16 (bytes, 1);
        put32 (bytes, 48000);
        put32 (bytes, 48000 * 4);
        put16 (bytes, 4);
        put16 (bytes, 32);
        bytes += "data";
        put32 (bytes, dataBytes);
        for (const float sample : samples)
        {
            uint32_t word;
            std::memcpy (&word, &sample, 4);
            put32 (bytes, word);
        }
        return bytes;
    }

    std::vector<float> samplesOf (const PreparedImpulseResponse& response)
    {
        return std::vector<float> (response.getSamples(), response.getSamples() + response.getLength());
    }
}

TEST (CheckedImpulseResponse, GivesWhatPreparingTheFileGivesAndReadsItAgainOnceItChanged)
{
    TemporaryFolder folder;
    const std::string path = folder / "response.wav";
    writeFileBytes (path, floatWav ({ 0.5f, -0.25f, 0.125f, 0.0f }));

    CheckedImpulseResponse checked;
    PreparedImpulseResponse direct, taken;
    ASSERT_EQ (checked.prepare (path), Refusal::none);
    ASSERT_EQ (direct.prepare (path.c_str(), PreparedImpulseResponse::atFileRate), Refusal::none);
    ASSERT_EQ (checked.prepareInto (path, taken), Refusal::none);
    EXPECT_EQ (samplesOf (taken), samplesOf (direct));
    EXPECT_EQ (taken.getRate(), direct.getRate());

    // Another length, then the same length with other samples: each is the file as it is now.
    writeFileBytes (path, floatWav ({ -1.0f, 0.5f }));
    ASSERT_EQ (checked.prepareInto (path, taken), Refusal::none);
    ASSERT_EQ (direct.prepare (path.c_str(), PreparedImpulseResponse::atFileRate), Refusal::none);
    EXPECT_EQ (samplesOf (taken), samplesOf (direct));

    // The clock that stamps writes is coarse: the second write is stamped a second on.
    const auto written = std::filesystem::last_write_time (path);
    writeFileBytes (path, floatWav ({ 0.5f, 0.25f }));
    std::filesystem::last_write_time (path, written + std::chrono::seconds (1));
    ASSERT_EQ (checked.prepareInto (path, taken), Refusal::none);
    ASSERT_EQ (direct.prepare (path.c_str(), PreparedImpulseResponse::atFileRate), Refusal::none);
    EXPECT_EQ (samplesOf (taken), samplesOf (direct));

    // A file refused is refused again, and a file gone is not served from before.
    writeFileBytes (path, floatWav ({ 0.0f, 0.0f }));
    EXPECT_EQ (checked.prepare (path), Refusal::silent);
    std::filesystem::remove (path);
    EXPECT_EQ (checked.prepareInto (path, taken), Refusal::unreadable);
}
