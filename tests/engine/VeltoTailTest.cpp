#include "engine/ResponseFiles.h"
#include "engine/VeltoApplicationCore.h"
#include "support/EmptyDocuments.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int block = 512;
constexpr int burstBlocks = 4;
constexpr int delay0 = 4;
constexpr int hpf0 = 1;
constexpr int lpf0 = 2;
constexpr int resonance0 = 3;

enum class Room { raisedBefore, raisedDuring, raisedAfter };

struct Case
{
    const char* name;
    float rate;
    bool response;
    Room room;
    bool slowestSettings;   // slot 0's delay, sections and resonance automated to their longest ring
};

/** The built-in bank, whose responses are not in the empty documents folder: both slots play
    the unit impulse until a test loads a response. */
class VeltoTail : public ::testing::Test
{
protected:
    /** A long response at another rate than the host's: its length at the host's rate counts. */
    std::string writeResponse (int length)
    {
        const std::string path = documents.folder / ("cabinet" + std::to_string (length) + ".wav");
        ResponseFiles::writeMonoFloatWav (path, 44100, ResponseFiles::decayingNoise (length, 7u));
        return path;
    }

    EmptyDocuments documents;
};

class VeltoTailCases : public VeltoTail, public ::testing::WithParamInterface<Case>
{
};

/** Runs input through the core in blocks, raising "Room Level" by automation before the block
    that starts at raiseAt; the largest magnitude of the output. */
float run (VeltoApplicationCore& core, const std::vector<float>& input, int64_t raiseAt)
{
    std::vector<float> left (block), right (block);
    float* outputs[] = { left.data(), right.data() };
    float largest = 0.0f;
    for (size_t done = 0; done < input.size(); done += block)
    {
        if (int64_t (done) == raiseAt)
            core.processParameterChange (VeltoApplicationCore::roomLevel, 1.0f);
        const int count = int (std::min<size_t> (block, input.size() - done));
        const float* inputs[] = { input.data() + done, input.data() + done };
        core.process (inputs, outputs, 2, 2, count);
        for (int i = 0; i < count; ++i)
            largest = std::max ({ largest, std::fabs (left[size_t (i)]), std::fabs (right[size_t (i)]) });
    }
    return largest;
}
}

TEST_P (VeltoTailCases, AHostRunningTheReportedTailHearsEverythingAbove96dBOfThePeak)
{
    const Case& c = GetParam();
    VeltoApplicationCore core;
    core.setSampleRate (c.rate);
    core.setBlockSize (block);
    if (c.response)
    {
        ASSERT_TRUE (core.setMetadata ("IRPath1", Variant (String (writeResponse (12000).c_str())), true).success);
    }
    core.setParameter (VeltoApplicationCore::balance, true, 0.5f);
    const std::pair<int, float> slowest[] = { { delay0, 1.0f }, { hpf0, 1e-6f }, { lpf0, 0.0f }, { resonance0, 1.0f } };
    if (c.slowestSettings)
        for (const auto& [index, value] : slowest)
            core.processParameterChange (index, value);
    const int tail = core.getTailLength();

    // The burst, the reported tail, then half a second more.
    std::vector<float> input = makeNoise (burstBlocks * block, 11u);
    const int64_t burst = int64_t (input.size());
    input.resize (size_t (burst + tail + int64_t (c.rate / 2)), 0.0f);
    const int64_t raiseAt = c.room == Room::raisedBefore ? 0 : c.room == Room::raisedDuring ? 2 * block : burst + block;
    const float peak = run (core, std::vector<float> (input.begin(), input.begin() + burst + tail), raiseAt);
    const float after = run (core, std::vector<float> (input.begin() + burst + tail, input.end()), -1);

    EXPECT_EQ (core.getTailLength(), tail) << "automation leaves the tail alone";
    RecordProperty (std::string ("tail ") + c.name, tail);
    EXPECT_GT (peak, 0.0f) << c.name;
    EXPECT_LE (after, peak * std::pow (10.0f, -96.0f / 20.0f))
        << c.name << ": " << tail << " samples, then " << 20.0f * std::log10 (after / peak) << " dB";
}

INSTANTIATE_TEST_SUITE_P (Cases, VeltoTailCases,
                          ::testing::Values (Case { "room raised before the burst", 44100.0f, true, Room::raisedBefore, false },
                                             Case { "room raised during the burst", 44100.0f, true, Room::raisedDuring, false },
                                             Case { "room raised after the burst", 44100.0f, true, Room::raisedAfter, false },
                                             Case { "slowest settings at 48 kHz", 48000.0f, false, Room::raisedDuring, true },
                                             Case { "slowest settings at 22.05 kHz", 22050.0f, true, Room::raisedAfter, true }),
                          [] (const ::testing::TestParamInfo<Case>& param) { return "case" + std::to_string (param.index); });

TEST_F (VeltoTail, TheBoundFollowsTheResponsesAndTheRateAlone)
{
    VeltoApplicationCore core;
    core.setSampleRate (44100.0f);
    const int empty = core.getTailLength();
    EXPECT_GT (empty, 44100 * 2) << "the room can ring whatever Room Level is";

    // Every parameter at its ends, from the host and from programs: the bound stays.
    for (float value : { 1.0f, 0.0f, 0.37f })
        for (int index = 0; index < VeltoApplicationCore::parameterCount; ++index)
        {
            core.setParameter (index, true, value);
            core.processParameterChange (index, 1.0f - value);
            EXPECT_EQ (core.getTailLength(), empty) << "parameter " << index << " at " << value;
        }
    for (int program = 0; program < core.getProgramCount(); ++program)
    {
        core.selectProgram (program, false);
        EXPECT_EQ (core.getTailLength(), empty) << "program " << program;
    }

    // A response longer by n samples at the host's rate lengthens it by n.
    ASSERT_TRUE (core.setMetadata ("IRPath0", Variant (String (writeResponse (3000).c_str())), true).success);
    const int shorter = core.getTailLength();
    ASSERT_TRUE (core.setMetadata ("IRPath1", Variant (String (writeResponse (9000).c_str())), true).success);
    const int longer = core.getTailLength();
    EXPECT_GT (shorter, empty);
    EXPECT_NEAR (longer - shorter, 6000, 2);

    // At twice the rate, the response and every ring take twice as many samples.
    core.setSampleRate (88200.0f);
    EXPECT_NEAR (core.getTailLength(), 2 * longer, 100);
}
