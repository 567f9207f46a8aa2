#include "engine/VeltoRoomReverb.h"

#include "PlateModelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The room reverb's output on noise, as recorded from a reverb whose outputs are known good, at the
// host rates the graph moves it to: automated levels, blocks of every size, the double entry, a
// bypassed block and a reset request. A faster reverb must stay within -110 dB of the recording,
// measured against the reverb's own share of the output (the output less the dry input).
//
// VELTO_RECORD_OUTPUTS=<folder> writes the recording anew from the code under test into that folder,
// as room-reverb-outputs.f32, to be copied to tests/data/engine/ (only from code whose output is the
// reference).

namespace
{
    const std::string fixtureName = "room-reverb-outputs.f32";
    const std::string fixturePath = std::string (VELTO_TEST_DATA_DIR) + "/engine/" + fixtureName;

    // Every stride-th output sample is kept: a stride that no block size divides sees every
    // position within a block.
    constexpr int stride = 13;
    constexpr double allowedError = 3.1622777e-6;   // -110 dB

    struct Segment
    {
        const char* name;
        int frames;        // at 48 kHz; scaled with the rate
        float dry;
        float wet;
        bool resetFirst;
        bool bypassed;
        bool throughDouble;
    };

    // Room Level 0.1, 0.5 and 1 as the graph sets them (wet = half the level), then the wet
    // share alone.
    const Segment script[] = {
        { "room 0.1", 6000, 1.0f, 0.05f, false, false, false },
        { "room 0.5, double entry", 6000, 1.0f, 0.25f, false, false, true },
        { "bypassed", 300, 1.0f, 0.25f, false, true, false },
        { "room 1", 8000, 1.0f, 0.5f, false, false, false },
        { "after a reset, wet only", 5000, 0.0f, 1.0f, true, false, false },
    };

    constexpr int blockSizes[] = { 1, 37, 64, 500, 2048, 3, 128, 32, 1000, 96, 256 };
    constexpr float rates[] = { 44100.0f, 48000.0f, 96000.0f };

    struct RecordedRun
    {
        std::vector<float> input, output;
        std::vector<int> segmentOf;   // the segment each frame belongs to
    };

    RecordedRun runScript (float rate, PlateReverberator::Path path)
    {
        VeltoRoomReverb<float> reverb ("Velto Room Reverb", 44100.0f);
        reverb.getReverberator().setPath (path);
        reverb.setSampleRate (rate);
        reverb.setBlockSize (2048);

        RecordedRun run;
        int blockIndex = 0;
        for (int s = 0; s < static_cast<int> (std::size (script)); ++s)
        {
            const Segment& segment = script[s];
            reverb.setParameter (VeltoRoomReverb<float>::dryLevel, segment.dry);
            reverb.setParameter (VeltoRoomReverb<float>::wetLevel, segment.wet);
            reverb.setParameter (VeltoRoomReverb<float>::status, segment.bypassed ? 0.0f : 1.0f);
            if (segment.resetFirst)
                reverb.reset();

            const int frames = static_cast<int> (std::lround (segment.frames * (rate / 48000.0f)));
            const std::vector<float> input = plateTestNoise (frames, 1000u + static_cast<unsigned> (s));
            std::vector<float> output (input.size());
            for (int at = 0; at < frames;)
            {
                const int count = std::min (blockSizes[blockIndex++ % std::size (blockSizes)], frames - at);
                if (segment.throughDouble)
                {
                    std::vector<double> in (input.begin() + at, input.begin() + at + count), out (static_cast<std::size_t> (count));
                    reverb.processRoutedMonoDouble (in.data(), out.data(), count);
                    for (int i = 0; i < count; ++i)
                        output[static_cast<std::size_t> (at + i)] = static_cast<float> (out[static_cast<std::size_t> (i)]);
                }
                else
                {
                    reverb.processRoutedMono (input.data() + at, output.data() + at, count);
                }
                at += count;
            }
            run.input.insert (run.input.end(), input.begin(), input.end());
            run.output.insert (run.output.end(), output.begin(), output.end());
            run.segmentOf.insert (run.segmentOf.end(), input.size(), s);
        }
        return run;
    }

    std::vector<float> kept (const std::vector<float>& samples)
    {
        std::vector<float> result;
        for (std::size_t n = 0; n < samples.size(); n += stride)
            result.push_back (samples[n]);
        return result;
    }

    std::vector<float> readFixture()
    {
        std::ifstream in (fixturePath, std::ios::binary);
        std::vector<float> values;
        float value;
        while (in.read (reinterpret_cast<char*> (&value), sizeof value))
            values.push_back (value);
        return values;
    }

    void writeFixture (const std::string& folder, const std::vector<float>& values)
    {
        std::ofstream out (folder + "/" + fixtureName, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (values.data()), static_cast<std::streamsize> (values.size() * sizeof (float)));
    }
}

class RoomReverbRecordedOutputTest : public testing::TestWithParam<PlateReverberator::Path>
{
};

TEST_P (RoomReverbRecordedOutputTest, NoiseThroughEveryPathMatchesTheRecording)
{
    if (! PlateReverberator::isSupported (GetParam()))
        GTEST_SKIP() << "this processor lacks the path";

    std::vector<RecordedRun> runs;
    std::vector<float> recorded;
    for (float rate : rates)
    {
        runs.push_back (runScript (rate, GetParam()));
        const std::vector<float> samples = kept (runs.back().output);
        recorded.insert (recorded.end(), samples.begin(), samples.end());
    }

    const char* folder = std::getenv ("VELTO_RECORD_OUTPUTS");
    if (folder != nullptr && GetParam() == PlateReverberator::Path::baseline)
        writeFixture (folder, recorded);

    const std::vector<float> fixture = readFixture();
    ASSERT_EQ (recorded.size(), fixture.size()) << fixturePath;

    std::size_t at = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        const RecordedRun& run = runs[r];
        std::vector<double> errorEnergy (std::size (script)), wetEnergy (std::size (script));
        for (std::size_t n = 0; n < run.output.size(); n += stride, ++at)
        {
            const auto s = static_cast<std::size_t> (run.segmentOf[n]);
            const double expected = fixture[at];
            const double error = run.output[n] - expected;
            const double wetShare = expected - static_cast<double> (script[s].dry) * run.input[n];
            errorEnergy[s] += error * error;
            wetEnergy[s] += wetShare * wetShare;
        }
        for (std::size_t s = 0; s < std::size (script); ++s)
        {
            SCOPED_TRACE (std::string (script[s].name) + " at " + std::to_string (rates[r]) + " Hz");
            if (script[s].bypassed)
                EXPECT_EQ (0.0, errorEnergy[s]);
            else
                EXPECT_LE (std::sqrt (errorEnergy[s] / wetEnergy[s]), allowedError);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, RoomReverbRecordedOutputTest,
                          testing::Values (PlateReverberator::Path::baseline, PlateReverberator::Path::avx2,
                                           PlateReverberator::Path::avx512),
                          [] (const testing::TestParamInfo<PlateReverberator::Path>& param) {
                              switch (param.param)
                              {
                                  case PlateReverberator::Path::avx2: return "Avx2";
                                  case PlateReverberator::Path::avx512: return "Avx512";
                                  default: return "Baseline";
                              }
                          });
