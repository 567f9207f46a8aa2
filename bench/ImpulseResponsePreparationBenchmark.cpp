// Preparing a cabinet impulse response, as the engine does when a file is picked or the host's rate
// changes: a 20000-frame stereo 24-bit 44.1 kHz file read, resampled to 44.1, 48 and 192 kHz,
// normalised, and given to the slot's four cabinet processors at block size 64 (four convolver
// builds). Each stage is measured alone and the whole as the engine runs it; after the usual
// benchmark lines a table shows the stages, their sum and the whole.
//
// The run exits non-zero when the prepared response is wrong (length, absolute sum) or when the
// whole takes more than 1.15 times its stages, unless --report-target-misses is given (for
// machines too busy to hold a measurement still).

#include "dsp/audiofile/AudioFile.h"
#include "engine/IRCabinetProcessor.h"
#include "engine/PreparedImpulseResponse.h"
#include "platform/resample/ResampleImpulseResponse.h"

#include "bench/BenchmarkSupport.h"
#include "bench/NoiseResponseFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr uint32_t frames = 20000;
    constexpr int fileRate = 44100;
    constexpr int blockSize = 64;
    constexpr int channelsPerSlot = 4;
    constexpr double wholeOverStagesLimit = 1.15;
    const double engineRates[] = { 44100.0, 48000.0, 192000.0 };
    const int expectedLengths[] = { 20000, 21769, 87075 };

    std::string responsePath;

    int resampledLength (double engineRate)
    {
        const float ratio = float (engineRate) / float (fileRate);
        return engineRate == fileRate ? int (frames) : int (float (frames) * ratio) + 1;
    }

    std::vector<float> leftChannel()
    {
        AudioFile file;
        file.read (responsePath.c_str(), 0, frames, false);
        const float* left = file.channelData (0, false);
        return std::vector<float> (left, left + file.frameCount());
    }

    std::vector<float> resampledLeft (double engineRate)
    {
        const std::vector<float> left = leftChannel();
        std::vector<float> out (size_t (resampledLength (engineRate)));
        if (engineRate == fileRate)
            return left;
        resampleImpulseResponse (left.data(), int (left.size()), out.data(), int (out.size()), fileRate, engineRate);
        return out;
    }

    /** The slot's four cabinet processors: live left and right, consolidation left and right. */
    struct Slot
    {
        std::unique_ptr<IRCabinetProcessor<float>> channels[channelsPerSlot];

        explicit Slot (double engineRate)
        {
            for (auto& channel : channels)
            {
                channel = std::make_unique<IRCabinetProcessor<float>> (float (engineRate));
                channel->setBlockSize (blockSize);
            }
        }

        bool give (const float* samples, int length)
        {
            bool built = true;
            for (auto& channel : channels)
                built = channel->setImpulseResponse (samples, length) && built;
            return built;
        }
    };

    void read (benchmark::State& state, double)
    {
        for (auto _ : state)
        {
            AudioFile file;
            file.read (responsePath.c_str(), 0, frames, true);
            file.read (responsePath.c_str(), 0, frames, false);
            benchmark::DoNotOptimize (file.channelData (0, false));
        }
    }

    void resample (benchmark::State& state, double engineRate)
    {
        const std::vector<float> left = leftChannel();
        std::vector<float> out (size_t (resampledLength (engineRate)));
        for (auto _ : state)
        {
            if (engineRate != fileRate)
                resampleImpulseResponse (left.data(), int (left.size()), out.data(), int (out.size()), fileRate, engineRate);
            benchmark::DoNotOptimize (out.data());
        }
    }

    void normalise (benchmark::State& state, double engineRate)
    {
        std::vector<float> response = resampledLeft (engineRate);
        for (auto _ : state)
        {
            PreparedImpulseResponse::normalise (response.data(), int (response.size()));
            benchmark::DoNotOptimize (response.data());
        }
    }

    void builds (benchmark::State& state, double engineRate)
    {
        std::vector<float> response = resampledLeft (engineRate);
        PreparedImpulseResponse::normalise (response.data(), int (response.size()));
        auto slot = std::make_unique<Slot> (engineRate);
        for (auto _ : state)
            slot->give (response.data(), int (response.size()));
    }

    void whole (benchmark::State& state, double engineRate)
    {
        auto slot = std::make_unique<Slot> (engineRate);
        for (auto _ : state)
        {
            PreparedImpulseResponse response;
            response.prepare (responsePath.c_str(), engineRate);
            slot->give (response.getSamples(), response.getLength());
        }
    }

    const char* const stageNames[] = { "read", "resample", "normalise", "builds", "whole" };

    std::string nameOf (const char* stage, double engineRate)
    {
        return std::string (stage) + "/rate:" + std::to_string (int (engineRate));
    }

    void registerBenchmarks()
    {
        void (*const stages[]) (benchmark::State&, double) = { read, resample, normalise, builds, whole };
        for (const double engineRate : engineRates)
            for (size_t stage = 0; stage < 5; ++stage)
                benchmark::RegisterBenchmark (nameOf (stageNames[stage], engineRate).c_str(), stages[stage], engineRate)
                    ->Unit (benchmark::kMillisecond);
    }

    /** The prepared response has the length the rate asks for and an absolute sum of 4. */
    bool outputIsRight()
    {
        bool right = true;
        for (size_t i = 0; i < 3; ++i)
        {
            PreparedImpulseResponse response;
            const bool accepted = response.prepare (responsePath.c_str(), engineRates[i]) == PreparedImpulseResponse::Refusal::none;
            double sum = 0;
            for (int k = 0; k < response.getLength(); ++k)
                sum += std::abs (double (response.getSamples()[k]));
            if (! accepted || response.getLength() != expectedLengths[i] || std::abs (sum - 4.0) > 1e-4)
            {
                std::printf ("wrong response at %d Hz: length %d, absolute sum %.6f\n", int (engineRates[i]), response.getLength(), sum);
                right = false;
            }
        }
        return right;
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;
    // Decaying noise on both channels, like a cabinet response.
    const NoiseResponseFiles files (1, { frames, 2, fileRate, 3, 3000.0f, 7 });
    if (! files.allWritten())
    {
        std::printf ("FAILED: cannot write the response file\n");
        return 1;
    }
    responsePath = files.path (0);

    const bool right = outputIsRight();
    registerBenchmarks();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    int misses = 0;
    std::printf ("\n%-10s %9s %9s %9s %9s %9s %9s %7s\n", "rate", "read", "resample", "normalise", "builds",
                 "stages", "whole", "ratio");
    for (const double engineRate : engineRates)
    {
        double stages = 0;
        double times[5] = {};
        bool complete = true;
        for (size_t stage = 0; stage < 5; ++stage)
        {
            const auto found = reporter.times.find (nameOf (stageNames[stage], engineRate));
            complete = complete && found != reporter.times.end();
            times[stage] = complete ? found->second : 0.0;
            stages += stage < 4 ? times[stage] : 0.0;
        }
        if (! complete)
            continue; // filtered out
        const double ratio = times[4] / stages;
        const bool met = ratio <= wholeOverStagesLimit;
        misses += met ? 0 : 1;
        std::printf ("%-10d %7.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f%s\n", int (engineRate), times[0], times[1],
                     times[2], times[3], stages, times[4], ratio, met ? "" : "  (over 1.15)");
    }

    return finishBenchmark (right, misses, "rates missed the target", commandLine);
}
