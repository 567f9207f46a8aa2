#include "engine/ResponseFiles.h"
#include "engine/VeltoApplicationCore.h"
#include "support/FileBytes.h"
#include "support/NoiseSignal.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int block = 512;
constexpr int slot0Delay = 4;
constexpr int slot0Hpf = 1;
constexpr int lpf = 2;
constexpr int resonance = 3;
constexpr int slot1Delay = 12;

struct Case
{
    const char* name;
    float rate;
    bool response;
    float delay;      // normalised, slot 1 (slot 0 keeps its own)
    float room;       // normalised "Room Level"
    float highPass;   // normalised "HPF0"; 0 leaves the section out
};

/** The user's documents point at an empty folder, so the built-in bank (no responses) is used. */
class VeltoTailTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories (folder / "config");
        std::filesystem::create_directories (folder / "docs");
        writeFileBytes (folder / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (folder / "docs") + "\"\n");
        setenv ("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }

    void TearDown() override { unsetenv ("XDG_CONFIG_HOME"); }

    TemporaryFolder folder;
};

/** Runs zeros through the core for frames samples; the largest magnitude of its output. */
float runSilence (VeltoApplicationCore& core, int64_t frames)
{
    std::vector<float> zeros (block, 0.0f), left (block), right (block);
    const float* inputs[] = { zeros.data(), zeros.data() };
    float* outputs[] = { left.data(), right.data() };
    float largest = 0.0f;
    for (int64_t done = 0; done < frames; done += block)
    {
        const int count = int (std::min<int64_t> (block, frames - done));
        core.process (inputs, outputs, 2, 2, count);
        for (int i = 0; i < count; ++i)
            largest = std::max ({ largest, std::fabs (left[size_t (i)]), std::fabs (right[size_t (i)]) });
    }
    return largest;
}
}

TEST_P (VeltoTailTest, AHostRunningTheReportedTailHearsEverythingAbove96dBOfThePeak)
{
    const Case& c = GetParam();
    VeltoApplicationCore core;
    core.setSampleRate (c.rate);
    core.setBlockSize (block);
    if (c.response)
    {
        // A long response at another rate than the host's: its length at the host's rate counts.
        const std::string path = folder / "cabinet.wav";
        ResponseFiles::writeMonoFloatWav (path, 44100, ResponseFiles::decayingNoise (12000, 7u));
        ASSERT_TRUE (core.setMetadata ("IRPath1", Variant (String (path.c_str())), true).success);
    }
    // Both slots' filters out, as the case does not ask for them: the default program's may ring.
    for (int slot = 0; slot < 2; ++slot)
    {
        core.setParameter (8 * slot + slot0Hpf, true, 0.0f);
        core.setParameter (8 * slot + lpf, true, 1.0f);
        core.setParameter (8 * slot + resonance, true, 0.0f);
    }
    core.setParameter (slot1Delay, true, c.delay);
    core.setParameter (slot0Delay, true, 0.0f);
    core.setParameter (VeltoApplicationCore::roomLevel, true, c.room);
    core.setParameter (slot0Hpf, true, c.highPass);
    core.setParameter (VeltoApplicationCore::balance, true, 0.5f);

    const std::vector<float> noise = makeNoise (4 * block, 11u);
    std::vector<float> left (noise.size()), right (noise.size());
    const float* inputs[] = { noise.data(), noise.data() };
    float* outputs[] = { left.data(), right.data() };
    core.process (inputs, outputs, 2, 2, int (noise.size()));
    float peak = 0.0f;
    for (size_t i = 0; i < noise.size(); ++i)
        peak = std::max ({ peak, std::fabs (left[i]), std::fabs (right[i]) });

    const int tail = core.getTailLength();
    peak = std::max (peak, runSilence (core, tail));
    const float after = runSilence (core, int64_t (tail) + int64_t (c.rate));
    RecordProperty (std::string ("tail ") + c.name, tail);
    EXPECT_LE (after, peak * std::pow (10.0f, -96.0f / 20.0f))
        << c.name << ": " << tail << " samples, then " << 20.0f * std::log10 (after / peak) << " dB";
    if (! c.response && c.delay == 0.0f && c.room == 0.0f && c.highPass == 0.0f)
        EXPECT_EQ (tail, 0) << c.name;
    else
        EXPECT_GT (tail, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Cases, VeltoTailTest,
                          ::testing::Values (Case { "empty slots, room off", 48000.0f, false, 0.0f, 0.0f, 0.0f },
                                             Case { "empty slots, longest delay", 48000.0f, false, 1.0f, 0.0f, 0.0f },
                                             Case { "response and delay at 96 kHz", 96000.0f, true, 0.6f, 0.0f, 0.0f },
                                             Case { "response, delay and room", 44100.0f, true, 0.3f, 0.5f, 0.0f },
                                             Case { "room alone", 48000.0f, false, 0.0f, 1.0f, 0.0f },
                                             Case { "high-pass at 205 Hz", 48000.0f, false, 0.0f, 0.0f, 0.5f }),
                          [] (const ::testing::TestParamInfo<Case>& param) { return "case" + std::to_string (param.index); });
