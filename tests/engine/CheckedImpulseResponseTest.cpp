#include "engine/CheckedImpulseResponse.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    using Refusal = PreparedImpulseResponse::Refusal;

    /** A mono 32-bit float WAV at 48 kHz. */
    std::string floatWav (const std::vector<float>& samples)
    {
        return ::floatWav (1, 48000, samples);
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
