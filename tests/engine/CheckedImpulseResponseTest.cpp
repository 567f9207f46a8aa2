#include "engine/CheckedImpulseResponse.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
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

    /** When the file at path last changed, as the system stamped it. */
    std::pair<time_t, long> changeTimeOf (const std::string& path)
    {
        struct stat status {};
        ::stat (path.c_str(), &status);
        return { status.st_ctim.tv_sec, status.st_ctim.tv_nsec };
    }

    /** Returns once a change made in folder is stamped later than the last change of path: some
        kernels stamp changes from a clock that moves only every few milliseconds. */
    void letTheChangeClockPass (const std::string& folder, const std::string& path)
    {
        const std::string probe = folder + "/probe";
        do
            writeFileBytes (probe, "x");
        while (changeTimeOf (probe) <= changeTimeOf (path));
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

// A replacement of the same length whose time was kept (cp -p, rsync -t, an unpacked archive)
// is another file all the same.
TEST (CheckedImpulseResponse, AReplacementOfTheSameSizeWithItsTimeSetBackIsReadAgain)
{
    const struct
    {
        const char* how;
        bool inPlace;
    } cases[] = {
        { "moved over the old file", false },
        { "written over the old file in place", true },
    };
    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const std::string path = folder / "response.wav";
        writeFileBytes (path, floatWav ({ 0.5f, -0.25f, 0.125f, 0.0f }));
        const auto written = std::filesystem::last_write_time (path);

        CheckedImpulseResponse checked;
        ASSERT_EQ (checked.prepare (path), Refusal::none) << c.how;

        const std::string replacement = floatWav ({ -0.125f, 0.25f, 0.5f, 0.0f });
        if (c.inPlace)
        {
            letTheChangeClockPass (folder.path(), path);
            writeFileBytes (path, replacement);
        }
        else
        {
            writeFileBytes (folder / "replacement.wav", replacement);
            std::filesystem::rename (folder / "replacement.wav", path);
        }
        std::filesystem::last_write_time (path, written);

        PreparedImpulseResponse taken, direct;
        ASSERT_EQ (checked.prepareInto (path, taken), Refusal::none) << c.how;
        ASSERT_EQ (direct.prepare (path.c_str(), PreparedImpulseResponse::atFileRate), Refusal::none) << c.how;
        EXPECT_EQ (samplesOf (taken), samplesOf (direct)) << c.how;
    }
}
