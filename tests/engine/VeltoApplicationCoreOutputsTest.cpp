// The whole plug-in's output, held against a recording: noise through every routing mode, every
// program of the built-in bank, each filter, resonance, delay and room setting at its ends and
// middle, and settings switched on and off mid-stream. Work on the speed of the signal path must
// leave what it plays alone, to within -110 dB of relative RMS error on each channel, on the float
// and the double path.
//
// To record the outputs of the code as it stands, run this test with VELTO_RECORD_OUTPUTS naming a
// folder: it writes core-outputs.f32 there, which then replaces tests/data/engine/core-outputs.f32.

#include "engine/VeltoApplicationCore.h"
#include "support/FileBytes.h"
#include "support/NoiseSignal.h"
#include "support/TemporaryFolder.h"

#include "ResponseFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr double errorLimitDecibels = -110.0;
const char* const fixtureName = "core-outputs.f32";
const char* const fixtureMagic = "VLTOOUT1";

enum class Routing { mono, dualMono, stereo, monoBus };

struct Setting
{
    int index;
    float value;
};

/** One render: a routing, a program (or the bank's first), settings, and settings automated halfway. */
struct OutputCase
{
    std::string name;
    Routing routing;
    int program;
    std::vector<Setting> settings;
    std::vector<Setting> halfway;
    int frames;
    int blockSize;
};

using Channels = std::vector<std::vector<float>>;

/** A failing case is named, not dumped byte by byte. */
void PrintTo(const OutputCase& c, std::ostream* stream) { *stream << c.name; }

// The core's parameters of slot s are 8s + these; the others are the core's own.
enum SlotKind { inLevel = 0, hpf, lpf, resonance, delay, panning, phase, solo };
int slot (int s, SlotKind kind) { return 8 * s + kind; }

std::vector<Setting> both (SlotKind kind, float slot0, float slot1)
{
    return { { slot (0, kind), slot0 }, { slot (1, kind), slot1 } };
}

const char* nameOf (Routing routing)
{
    switch (routing)
    {
        case Routing::mono:     return "Mono";
        case Routing::dualMono: return "DualMono";
        case Routing::stereo:   return "Stereo";
        case Routing::monoBus:  return "MonoBus";
    }
    return "";
}

float modeValue (Routing routing)
{
    return routing == Routing::dualMono ? 0.5f : routing == Routing::stereo ? 1.0f : 0.0f;
}

/** Channels kept: Mono's right output is a copy of its left one and is checked against it. */
int storedChannels (Routing routing)
{
    return routing == Routing::mono || routing == Routing::monoBus ? 1 : 2;
}

std::vector<OutputCase> makeCases()
{
    std::vector<OutputCase> cases;
    const int blockSizes[] = { 32, 64, 128, 256, 512, 1024 };
    const auto add = [&] (std::string name, Routing routing, int program, std::vector<Setting> settings,
                          std::vector<Setting> halfway, int frames) {
        const int blockSize = blockSizes[cases.size() % std::size (blockSizes)];
        cases.push_back ({ name + "/" + nameOf (routing), routing, program, std::move (settings), std::move (halfway), frames, blockSize });
    };

    // The bank's programs balance the slots, filter, delay and add the room; in every routing.
    for (int program = 0; program < 10; ++program)
        for (Routing routing : { Routing::mono, Routing::dualMono, Routing::stereo })
            add ("Program" + std::to_string (program), routing, program, {}, {}, 1024);

    // Each slot setting at its middle and the end the defaults do not take; the room at both.
    const std::vector<Setting> centred = { { VeltoApplicationCore::balance, 0.5f } };
    const auto with = [&centred] (std::vector<Setting> settings) {
        settings.insert (settings.begin(), centred.begin(), centred.end());
        return settings;
    };
    struct SettingCase
    {
        const char* name;
        std::vector<Setting> settings;
        std::vector<Setting> halfway;
        bool everyRouting;
    };
    // Slot 0 starts with every stage in and leaves them out halfway; slot 1 the other way round.
    std::vector<Setting> initially = both (resonance, 0.7f, 0.0f), halfway = both (resonance, 0.0f, 0.7f);
    for (const auto& more : { both (hpf, 0.6f, 0.0f), both (lpf, 0.3f, 1.0f), both (delay, 0.4f, 0.0f) })
        initially.insert (initially.end(), more.begin(), more.end());
    for (const auto& more : { both (hpf, 0.0f, 0.6f), both (lpf, 1.0f, 0.3f), both (delay, 0.0f, 0.4f) })
        halfway.insert (halfway.end(), more.begin(), more.end());
    initially.push_back ({ VeltoApplicationCore::roomLevel, 0.5f });
    // Every stage of both slots at its end, then brought in halfway.
    std::vector<Setting> allIn = both (resonance, 0.6f, 0.6f);
    for (const auto& more : { both (hpf, 0.4f, 0.4f), both (lpf, 0.5f, 0.5f), both (delay, 0.3f, 0.3f) })
        allIn.insert (allIn.end(), more.begin(), more.end());

    const SettingCase settingCases[] = {
        { "Defaults", with ({}), {}, true },
        { "HighPassMiddleAndTop", with (both (hpf, 0.5f, 1.0f)), {}, false },
        { "LowPassBottomAndMiddle", with (both (lpf, 0.0f, 0.5f)), {}, false },
        { "ResonanceMiddleAndTop", with (both (resonance, 0.5f, 1.0f)), {}, false },
        { "DelayMiddleAndTop", with (both (delay, 0.5f, 1.0f)), {}, false },
        { "RoomMiddle", with ({ { VeltoApplicationCore::roomLevel, 0.5f } }), {}, true },
        { "RoomTop", with ({ { VeltoApplicationCore::roomLevel, 1.0f } }), {}, false },
        { "LevelsPansPhaseBalance",
          { { slot (0, inLevel), 0.0f }, { slot (1, inLevel), 1.0f }, { slot (0, panning), 0.3f }, { slot (1, panning), 0.8f },
            { slot (1, phase), 1.0f }, { VeltoApplicationCore::balance, 0.3f }, { VeltoApplicationCore::inputLevel, 0.6f },
            { VeltoApplicationCore::outputLevel, 0.4f } },
          {}, false },
        { "SoloAndBalanceEnd", { { slot (1, solo), 1.0f }, { VeltoApplicationCore::balance, 1.0f } }, {}, false },
        { "SwitchedOnAndOffHalfway", with (initially), halfway, true },
        { "AllBroughtInHalfway", with ({}), allIn, true },
    };
    for (const SettingCase& c : settingCases)
    {
        for (Routing routing : { Routing::dualMono, Routing::stereo })
            add (c.name, routing, 0, c.settings, c.halfway, 2048);
        if (c.everyRouting)
            for (Routing routing : { Routing::mono, Routing::monoBus })
                add (c.name, routing, 0, c.settings, c.halfway, 2048);
    }
    return cases;
}

const std::vector<OutputCase>& allCases()
{
    static const std::vector<OutputCase> cases = makeCases();
    return cases;
}

/** Host blocks of uneven lengths up to the block size, so that every remainder of a loop runs. */
std::vector<int> hostBlocks (int frames, int blockSize)
{
    const int shapes[] = { blockSize, blockSize / 2 + 3, 1, blockSize, blockSize - 1, 7, blockSize / 3 + 1 };
    std::vector<int> lengths;
    for (int done = 0, k = 0; done < frames; ++k)
    {
        const int length = std::min ({ std::max (1, shapes[k % int (std::size (shapes))]), blockSize, frames - done });
        lengths.push_back (length);
        done += length;
    }
    return lengths;
}

/** The bank's built-in programs with two small responses, one at the core's rate, one resampled. */
class OutputsFixture
{
public:
    OutputsFixture()
    {
        // The documents folder points at an empty folder: the built-in bank plays, not the user's.
        std::filesystem::create_directories (folder / "config");
        std::filesystem::create_directories (folder / "docs");
        writeFileBytes (folder / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (folder / "docs") + "\"\n");
        setenv ("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ResponseFiles::writeMonoFloatWav (folder / "a.wav", 48000, ResponseFiles::decayingNoise (1500, 21, 0.01f));
        ResponseFiles::writeMonoFloatWav (folder / "b.wav", 44100, ResponseFiles::decayingNoise (900, 22, 0.02f));
    }

    ~OutputsFixture() { unsetenv ("XDG_CONFIG_HOME"); }

    template <typename Sample>
    Channels render (const OutputCase& c) const
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        core->setSampleRate (rate);
        if (c.routing == Routing::monoBus)
            core->setChannelCounts (1, 1);
        core->setBlockSize (c.blockSize);
        core->selectProgram (c.program, true);
        core->setParameterNotify (VeltoApplicationCore::mode, modeValue (c.routing));
        for (const Setting& s : c.settings)
            core->setParameterNotify (s.index, s.value);
        core->setMetadata ("IRPath0", Variant (String ((folder / "a.wav").c_str())), true);
        core->setMetadata ("IRPath1", Variant (String ((folder / "b.wav").c_str())), true);

        const int channels = c.routing == Routing::monoBus ? 1 : 2;
        std::vector<std::vector<Sample>> in (2), out (2, std::vector<Sample> (size_t (c.frames)));
        for (int ch = 0; ch < 2; ++ch)
        {
            const std::vector<float> noise = makeNoise (c.frames, 31u + unsigned (ch));
            for (float x : noise)
                in[size_t (ch)].push_back (Sample (0.5f * x));
        }

        int done = 0;
        bool automated = false;
        for (int length : hostBlocks (c.frames, c.blockSize))
        {
            if (! automated && done >= c.frames / 2)
            {
                // As a host's automation: on the audio thread, before the block.
                for (const Setting& s : c.halfway)
                    core->processParameterChange (s.index, s.value);
                automated = true;
            }
            const Sample* inputs[] = { in[0].data() + done, in[1].data() + done };
            Sample* outputs[] = { out[0].data() + done, out[1].data() + done };
            if constexpr (std::is_same_v<Sample, float>)
                core->process (inputs, outputs, channels, channels, length);
            else
                core->processDouble (inputs, outputs, channels, channels, length);
            done += length;
        }

        Channels result;
        for (int ch = 0; ch < channels; ++ch)
            result.emplace_back (out[size_t (ch)].begin(), out[size_t (ch)].end());
        return result;
    }

private:
    TemporaryFolder folder;
};

//==============================================================================
// The fixture: "VLTOOUT1", then per case its name, channel count and frame count (each a 32-bit
// little-endian length or count) and the channels' float samples one channel after the other.
void putWord (std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += char ((value >> (8 * i)) & 0xff);
}

bool takeWord (const std::vector<uint8_t>& bytes, size_t& at, uint32_t& value)
{
    if (at + 4 > bytes.size())
        return false;
    value = uint32_t (bytes[at]) | uint32_t (bytes[at + 1]) << 8 | uint32_t (bytes[at + 2]) << 16 | uint32_t (bytes[at + 3]) << 24;
    at += 4;
    return true;
}

std::map<std::string, Channels> readFixture (const std::string& path)
{
    std::map<std::string, Channels> recorded;
    const std::vector<uint8_t> bytes = readFileBytes (path);
    size_t at = std::strlen (fixtureMagic);
    if (bytes.size() < at || std::memcmp (bytes.data(), fixtureMagic, at) != 0)
        return recorded;
    uint32_t nameLength = 0, channels = 0, frames = 0;
    while (takeWord (bytes, at, nameLength) && at + nameLength <= bytes.size())
    {
        const std::string name (reinterpret_cast<const char*> (bytes.data() + at), nameLength);
        at += nameLength;
        if (! takeWord (bytes, at, channels) || ! takeWord (bytes, at, frames) || at + 4ull * channels * frames > bytes.size())
            break;
        Channels samples (channels, std::vector<float> (frames));
        for (auto& channel : samples)
        {
            std::memcpy (channel.data(), bytes.data() + at, 4ull * frames);
            at += 4ull * frames;
        }
        recorded[name] = std::move (samples);
    }
    return recorded;
}

const std::map<std::string, Channels>& recordedOutputs()
{
    static const std::map<std::string, Channels> recorded = readFixture (std::string (VELTO_TEST_DATA_DIR) + "/engine/" + fixtureName);
    return recorded;
}

/** The error's RMS over the recording's, in dB; a silent recording wants silence. */
double relativeErrorDecibels (const std::vector<float>& output, const std::vector<float>& recording)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < recording.size(); ++i)
    {
        const double difference = double (output[i]) - double (recording[i]);
        error += difference * difference;
        energy += double (recording[i]) * double (recording[i]);
    }
    if (energy == 0.0)
        return error == 0.0 ? -INFINITY : INFINITY;
    return 10.0 * std::log10 (error / energy);
}

class VeltoApplicationCoreOutputs : public ::testing::TestWithParam<OutputCase>
{
protected:
    template <typename Sample>
    void expectRecorded (const Channels& recording)
    {
        const OutputCase& c = GetParam();
        const Channels output = fixture.render<Sample> (c);
        const char* path = std::is_same_v<Sample, float> ? "float" : "double";
        for (size_t ch = 0; ch < output.size(); ++ch)
        {
            const std::vector<float>& expected = recording[std::min (ch, recording.size() - 1)];
            ASSERT_EQ (output[ch].size(), expected.size());
            EXPECT_LE (relativeErrorDecibels (output[ch], expected), errorLimitDecibels) << path << " path, channel " << ch;
        }
    }

    OutputsFixture fixture;
};

std::string caseName (const ::testing::TestParamInfo<OutputCase>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}
}

TEST_P (VeltoApplicationCoreOutputs, StayAsRecordedOnTheFloatAndDoublePaths)
{
    const auto& recorded = recordedOutputs();
    const auto found = recorded.find (GetParam().name);
    ASSERT_NE (found, recorded.end()) << "no recording of " << GetParam().name << " in tests/data/engine/" << fixtureName;
    ASSERT_EQ (found->second.size(), size_t (storedChannels (GetParam().routing)));
    expectRecorded<float> (found->second);
    expectRecorded<double> (found->second);
}

INSTANTIATE_TEST_SUITE_P (Cases, VeltoApplicationCoreOutputs, ::testing::ValuesIn (allCases()), caseName);

/** Not a check: with VELTO_RECORD_OUTPUTS set, writes the fixture from the code as it stands. */
TEST (VeltoApplicationCoreOutputsRecording, WritesTheFixtureWhenAsked)
{
    const char* folder = std::getenv ("VELTO_RECORD_OUTPUTS");
    if (folder == nullptr)
        GTEST_SKIP() << "VELTO_RECORD_OUTPUTS names no folder";

    const OutputsFixture fixture;
    std::string bytes = fixtureMagic;
    for (const OutputCase& c : allCases())
    {
        const Channels output = fixture.render<float> (c);
        putWord (bytes, uint32_t (c.name.size()));
        bytes += c.name;
        putWord (bytes, uint32_t (storedChannels (c.routing)));
        putWord (bytes, uint32_t (c.frames));
        for (int ch = 0; ch < storedChannels (c.routing); ++ch)
            bytes.append (reinterpret_cast<const char*> (output[size_t (ch)].data()), 4 * output[size_t (ch)].size());
    }
    writeFileBytes (std::string (folder) + "/" + fixtureName, bytes);
}
