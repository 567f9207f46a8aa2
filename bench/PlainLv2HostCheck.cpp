// LSP Impulse Responses Stereo run by the plainest LV2 host, as jalv runs a plug-in on a JACK
// period: the yardstick for the figure of LSP alone in bench_PluginComparisonBenchmark, which must
// not read LSP slower than a host that does nothing but run it. Written straight on lilv, sharing
// no hosting code with the benchmark.
//
// Per block size, a fresh instance: URIDs mapped once, options giving the block size as the
// minimum, maximum and nominal length, every buffer connected before the run and 64-byte aligned,
// the input atom sequence emptied and the output one given its room with two stores a block, no
// change to the floating-point mode (the plug-in sets its own). The same two 20000-frame responses
// as the benchmark (the same noise files, 48 kHz, each file's first channel to one side) are
// loaded through patch:Set, the worker run on the calling thread. Then blocks of the same noise
// input back to back in batches of 128, CPU time per stereo frame over the whole run.
//
// Before timing, an impulse through it must give the two files' first channels (exits non-zero
// otherwise).
//
// Usage: bench_PlainLv2HostCheck [seconds per block size, default 1; or --benchmark_min_time=S]
//        [block sizes..., default 32 64]

#include "bench/BenchmarkSupport.h"
#include "bench/NoiseResponseFiles.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr const char* lspUri = "http://lsp-plug.in/plugins/lv2/impulse_responses_stereo";
    constexpr float sampleRate = 48000.0f;
    constexpr uint32_t responseFrames = 20000;
    constexpr double largestImpulseError = 1.0e-4;   // -80 dB, as the comparison's own check
    constexpr uint32_t atomBytes = 1 << 16;
    constexpr int blocksPerBatch = 128, warmUpBlocks = 64, loadBlocks = 4096;

    std::vector<std::string> uris;

    LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
    {
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return LV2_URID (i + 1);
        uris.emplace_back (uri);
        return LV2_URID (uris.size());
    }

    const char* unmapUrid (LV2_URID_Unmap_Handle, LV2_URID urid)
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map uridMap { nullptr, mapUri };
    LV2_URID_Unmap uridUnmap { nullptr, unmapUrid };

    // The worker's jobs and their answers, run on the thread that runs the plug-in.
    std::vector<std::vector<uint8_t>> jobs, responses;

    LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle, uint32_t size, const void* data)
    {
        jobs.emplace_back (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_Worker_Status respond (LV2_Worker_Respond_Handle, uint32_t size, const void* data)
    {
        responses.emplace_back (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_Worker_Schedule workerSchedule { nullptr, schedule };

    /** One instance of the plug-in at one block size, every port connected. */
    struct Plugin
    {
        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;
        const LV2_Worker_Interface* worker = nullptr;
        int32_t blockLength = 0, sequenceSize = int32_t (atomBytes);
        float rate = sampleRate;
        std::vector<LV2_Options_Option> options;
        std::vector<float> controls;
        std::vector<int> audioIn, audioOut;
        uint32_t atomIn = UINT32_MAX, atomOut = UINT32_MAX;
        LV2_URID atomSequence = 0, atomChunk = 0;
        AlignedSamples atomInMemory { atomBytes / sizeof (float) }, atomOutMemory { atomBytes / sizeof (float) }, outLeft, outRight;
        LV2_Atom_Sequence* atomInBuffer = reinterpret_cast<LV2_Atom_Sequence*> (atomInMemory.data());
        LV2_Atom_Sequence* atomOutBuffer = reinterpret_cast<LV2_Atom_Sequence*> (atomOutMemory.data());

        explicit Plugin (int blockSize) : outLeft (std::size_t (blockSize)), outRight (std::size_t (blockSize)) {}
        Plugin (const Plugin&) = delete;
        Plugin& operator= (const Plugin&) = delete;

        bool open (LilvWorld* allBundles, int blockSize)
        {
            world = allBundles;
            LilvNode* uri = lilv_new_uri (world, lspUri);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
            if (plugin == nullptr)
                return false;

            blockLength = blockSize;
            const LV2_URID intType = mapUri (nullptr, LV2_ATOM__Int), floatType = mapUri (nullptr, LV2_ATOM__Float);
            options = {
                { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
                { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
            };
            const LV2_Feature mapFeature { LV2_URID__map, &uridMap }, unmapFeature { LV2_URID__unmap, &uridUnmap },
                optionsFeature { LV2_OPTIONS__options, options.data() }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                workerFeature { LV2_WORKER__schedule, &workerSchedule };
            const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &bounded, &workerFeature, nullptr };
            instance = lilv_plugin_instantiate (plugin, double (sampleRate), features);
            if (instance == nullptr)
                return false;
            worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
            atomSequence = mapUri (nullptr, LV2_ATOM__Sequence);
            atomChunk = mapUri (nullptr, LV2_ATOM__Chunk);

            LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
            LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
            LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
            LilvNode* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
            const uint32_t count = lilv_plugin_get_num_ports (plugin);
            controls.assign (count, 0.0f);
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
            for (uint32_t i = 0; i < count; ++i)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
                const bool isInput = lilv_port_is_a (plugin, port, input);
                if (lilv_port_is_a (plugin, port, audio))
                    (isInput ? audioIn : audioOut).push_back (int (i));
                else if (lilv_port_is_a (plugin, port, control))
                {
                    if (controls[i] != controls[i])
                        controls[i] = 0.0f;
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
                else if (lilv_port_is_a (plugin, port, atom))
                {
                    (isInput ? atomIn : atomOut) = i;
                    lilv_instance_connect_port (instance, i, isInput ? atomInBuffer : atomOutBuffer);
                }
            }
            for (auto* node : { input, audio, control, atom })
                lilv_node_free (node);
            if (audioIn.size() != 2 || audioOut.size() != 2)
                return false;
            lilv_instance_connect_port (instance, uint32_t (audioOut[0]), outLeft.data());
            lilv_instance_connect_port (instance, uint32_t (audioOut[1]), outRight.data());
            emptySequences();
            lilv_instance_activate (instance);
            return true;
        }

        ~Plugin()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        float* control (const char* symbol)
        {
            LilvNode* name = lilv_new_string (world, symbol);
            const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, name);
            lilv_node_free (name);
            return port != nullptr ? &controls[lilv_port_get_index (plugin, port)] : nullptr;
        }

        void emptySequences()
        {
            atomInBuffer->atom.size = sizeof (LV2_Atom_Sequence_Body);
            atomInBuffer->atom.type = atomSequence;
            atomInBuffer->body.unit = 0;
            atomInBuffer->body.pad = 0;
            atomOutBuffer->atom.size = atomBytes - sizeof (LV2_Atom);
            atomOutBuffer->atom.type = atomChunk;
        }

        /** One block as a host's period runs it: inputs connected where they are, the sequences reset. */
        void run (const float* left, const float* right, int frames)
        {
            lilv_instance_connect_port (instance, uint32_t (audioIn[0]), const_cast<float*> (left));
            lilv_instance_connect_port (instance, uint32_t (audioIn[1]), const_cast<float*> (right));
            atomInBuffer->atom.size = sizeof (LV2_Atom_Sequence_Body);
            atomOutBuffer->atom.size = atomBytes - sizeof (LV2_Atom);
            atomOutBuffer->atom.type = atomChunk;
            lilv_instance_run (instance, uint32_t (frames));
            if (worker != nullptr && ! jobs.empty())
                runWorker();
        }

        void runWorker()
        {
            while (! jobs.empty())
            {
                auto pending = std::move (jobs);
                jobs.clear();
                for (const auto& job : pending)
                    worker->work (lilv_instance_get_handle (instance), respond, nullptr, uint32_t (job.size()), job.data());
            }
            for (const auto& response : responses)
                worker->work_response (lilv_instance_get_handle (instance), uint32_t (response.size()), response.data());
            responses.clear();
            if (worker->end_run != nullptr)
                worker->end_run (lilv_instance_get_handle (instance));
        }

        /** Both files through patch:Set on the control port, then silent blocks until both sides convolve. */
        bool load (const char* left, const char* right, const float* silence)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &uridMap);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomInBuffer), atomBytes);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            const std::pair<const char*, const char*> files[] = { { "ifn0", left }, { "ifn1", right } };
            for (const auto& [symbol, path] : files)
            {
                const std::string property = std::string (lspUri) + "/ports#" + symbol;
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, mapUri (nullptr, LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, mapUri (nullptr, LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, mapUri (nullptr, property.c_str()));
                lv2_atom_forge_key (&forge, mapUri (nullptr, LV2_PATCH__value));
                lv2_atom_forge_path (&forge, path, uint32_t (std::strlen (path)));
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);
            atomOutBuffer->atom.size = atomBytes - sizeof (LV2_Atom);
            lilv_instance_connect_port (instance, uint32_t (audioIn[0]), const_cast<float*> (silence));
            lilv_instance_connect_port (instance, uint32_t (audioIn[1]), const_cast<float*> (silence));
            lilv_instance_run (instance, uint32_t (blockLength));
            runWorker();
            const float* activeLeft = control ("ca_l");
            const float* activeRight = control ("ca_r");
            for (int block = 0; block < loadBlocks && activeLeft != nullptr && activeRight != nullptr; ++block)
            {
                run (silence, silence, blockLength);
                if (*activeLeft >= 0.5f && *activeRight >= 0.5f)
                    return true;
            }
            return false;
        }
    };

    /** The RMS of the difference from the two files' first channels, which LSP plays as they are,
        over their RMS, for an impulse on both inputs after a second of silence. */
    double impulseError (Plugin& lsp, const std::vector<double>& left, const std::vector<double>& right, int blockSize)
    {
        const std::size_t block = std::size_t (blockSize);
        std::vector<float> silence (block, 0.0f), impulse (silence);
        impulse[0] = 1.0f;
        for (int done = 0; done < int (sampleRate); done += blockSize)
            lsp.run (silence.data(), silence.data(), blockSize);

        double difference = 0, energy = 0;
        for (std::size_t done = 0; done < left.size() + block; done += block)
        {
            const float* in = done == 0 ? impulse.data() : silence.data();
            lsp.run (in, in, blockSize);
            for (std::size_t i = 0; i < block; ++i)
            {
                const std::size_t at = done + i;
                const double expectedLeft = at < left.size() ? left[at] : 0.0, expectedRight = at < right.size() ? right[at] : 0.0;
                difference += std::pow (lsp.outLeft.data()[i] - expectedLeft, 2) + std::pow (lsp.outRight.data()[i] - expectedRight, 2);
                energy += expectedLeft * expectedLeft + expectedRight * expectedRight;
            }
        }
        return energy > 0.0 ? std::sqrt (difference / energy) : 1.0;
    }

    /** ns of CPU per stereo frame over batches of blocks for about the given time. */
    double timeBlocks (Plugin& lsp, const float* input, std::size_t inputFrames, int blockSize, double seconds)
    {
        std::size_t position = 0;
        auto next = [&]
        {
            const float* at = input + position;
            position = (position + 2 * std::size_t (blockSize)) % (inputFrames - 2 * std::size_t (blockSize));
            return at;
        };
        for (int b = 0; b < warmUpBlocks; ++b)
        {
            const float* at = next();
            lsp.run (at, at + blockSize, blockSize);
        }
        double cpu = 0;
        long blocks = 0;
        while (cpu < seconds * 1.0e9)
        {
            const double start = threadCpuNanoseconds();
            for (int b = 0; b < blocksPerBatch; ++b)
            {
                const float* at = next();
                lsp.run (at, at + blockSize, blockSize);
            }
            cpu += threadCpuNanoseconds() - start;
            blocks += blocksPerBatch;
        }
        return cpu / (double (blocks) * blockSize);
    }
}

int main (int argc, char** argv)
{
    // The main job runs every benchmark with the same two flags: the time may come as Google
    // Benchmark's, and this check has no targets to report.
    takeBenchmarkOption (argc, argv, "--report-target-misses");
    const std::string minimumTime = "--benchmark_min_time=";
    double seconds = 1.0;
    bool secondsGiven = false;
    std::vector<int> blockSizes;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind (minimumTime, 0) == 0 || ! secondsGiven)
        {
            const bool flag = argument.rfind (minimumTime, 0) == 0;
            seconds = std::strtod (argument.c_str() + (flag ? minimumTime.size() : 0), nullptr);
            secondsGiven = true;
            if (seconds > 0.0)
                continue;
        }
        else if (const int blockSize = std::atoi (argument.c_str()); blockSize > 0)
        {
            blockSizes.push_back (blockSize);
            continue;
        }
        std::printf ("usage: %s [seconds per block size | --benchmark_min_time=S] [block sizes...]\n", argv[0]);
        return 2;
    }
    if (blockSizes.empty())
        blockSizes = { 32, 64 };

    // The benchmark's files: the same shape and seed give the same samples.
    const NoiseResponseFiles files (4, { responseFrames, 2, int32_t (sampleRate), 3, 3000.0f, 5 });
    if (! files.allWritten())
    {
        std::printf ("FAILED: cannot write the response files\n");
        return 1;
    }
    const auto noise = makeNoise (1 << 16, 9, 0.5f);
    const AlignedSamples input (noise);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    std::printf ("LSP Impulse Responses Stereo in a plain lilv host, ns of CPU per stereo frame (%.2f s a block size)\n", seconds);
    int failures = 0;
    for (int blockSize : blockSizes)
    {
        std::vector<float> silence (std::size_t (blockSize), 0.0f);
        Plugin lsp (blockSize);
        if (! lsp.open (world, blockSize))
        {
            std::printf ("FAILED: LSP Impulse Responses Stereo does not instantiate\n");
            ++failures;
            break;
        }
        const std::pair<const char*, float> neutral[] = {
            { "enabled", 1 }, { "dry", 0 }, { "wet", 1 }, { "g_out", 1 }, { "cs_l", 1 }, { "cs_r", 3 },
            { "mk_l", 1 }, { "mk_r", 1 }, { "pd_l", 0 }, { "pd_r", 0 }, { "wpp", 0 },
        };
        for (const auto& [symbol, value] : neutral)
            if (float* port = lsp.control (symbol); port != nullptr)
                *port = value;
        if (! lsp.load (files.path (0), files.path (1), silence.data()))
        {
            std::printf ("FAILED: LSP did not load the files\n");
            ++failures;
            break;
        }
        const double error = impulseError (lsp, NoiseResponseFiles::firstChannel (files.path (0), responseFrames),
                                           NoiseResponseFiles::firstChannel (files.path (1), responseFrames), blockSize);
        if (error > largestImpulseError)
        {
            std::printf ("WRONG OUTPUT: LSP's impulse responses are off the files by %.3g (relative RMS) at B = %d\n", error, blockSize);
            ++failures;
            continue;
        }
        std::printf ("%5d | %8.1f\n", blockSize, timeBlocks (lsp, input.data(), input.count(), blockSize, seconds));
        std::fflush (stdout);
    }
    lilv_world_free (world);
    return failures == 0 ? 0 : 1;
}
