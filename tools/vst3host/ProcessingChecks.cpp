/*
 * Runs the processing checks for one sample size on a PluginInstance and records each as a pass or
 * fail line in the session's CheckReport. Each group prepares the instance, builds a BlockRunner
 * on it and runs blocks; a Verdict keeps only the first failing block of its group. The groups
 * cover small blocks from two threads, silence flags, empty flush calls, random block sizes, many
 * sample rates, dense automation and an empty queue with an unknown ID. For 32-bit only, it also
 * checks that automation asks for no restart and that the reported tail covers the decay after a
 * burst.
 */
#include "BlockRunner.h"
#include "HostSession.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
struct Verdict
{
    std::string failure;

    /** Notes the first failing block. */
    void note (const std::string& where, tresult result, const BlockRunner& runner)
    {
        // Only the first failure is kept. A block is checked for its result first, then for finite
        // output, then for untouched input.
        if (!failure.empty())
            return;
        if (result != kResultOk)
            failure = where + ": " + resultText (result);
        else if (!runner.outputsFinite())
            failure = where + ": output not finite";
        else if (!runner.inputsUntouched())
            failure = where + ": input overwritten";
    }
};

// Collects automatable parameters that are not the bypass; parameters whose info cannot be read
// are skipped.
std::vector<ParamID> automatableIds (IEditController* controller)
{
    std::vector<ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & ParameterInfo::kCanAutomate) != 0
            && (info.flags & ParameterInfo::kIsBypass) == 0)
            ids.push_back (info.id);
    }
    return ids;
}

/** The parameter titled "Room Level", where there is one. */
bool findRoomLevel (IEditController* controller, ParamID& id)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info {};
        char title[128];
        // A title that does not convert to ASCII in 128 bytes is skipped; the first exact match
        // wins.
        if (controller->getParameterInfo (i, info) == kResultOk && UString (info.title, 128).toAscii (title, sizeof title)
            && std::strcmp (title, "Room Level") == 0)
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

double largestOf (const std::vector<double>& samples)
{
    // Largest absolute sample; 0 for an empty vector.
    double largest = 0.0;
    for (double sample : samples)
        largest = std::max (largest, std::fabs (sample));
    return largest;
}

/** A host that runs exactly the tail the plug-in reported when it was activated hears, after a
    burst, everything above -96 dB of the peak; with a "Room Level", where there is one, raised by
    automation alone before, during or after the burst, as a host may at any moment. */
void checkTail (CheckReport& report, PluginInstance& instance, const std::string& prefix)
{
    constexpr int32 frames = 1024;
    constexpr double rate = 44100.0;
    ParamID room = 0;
    // With a Room Level the loop runs three rounds, before, during and after; without one, the
    // break at its end leaves one round.
    const bool withRoom = findRoomLevel (instance.controller, room);
    const char* const whens[] = { "before", "during", "after" };
    for (int when = 0; when < 3; ++when)
    {
        if (withRoom)
        {
            // The room off, where a host's project left it, before the host reads the tail.
            instance.controller->setParamNormalized (room, 0.0);
            // One block of zeros at room 0, sent as automation as well as to the controller,
            // leaves the processor at room off before the measured run.
            instance.prepare (kSample32, rate, frames);
            BlockRunner off (instance);
            off.changes().add (room, 0, 0.0);
            off.runZeros (frames);
        }
        // Preparing again stops and reactivates; the tail is read after this activation.
        const tresult prepared = instance.prepare (kSample32, rate, frames);
        const uint32 tail = instance.processor->getTailSamples();
        BlockRunner runner (instance);
        double peak = 0.0, missed = 0.0;
        // An infinite tail or a failed setup skips the run; an infinite tail passes.
        if (prepared == kResultOk && tail != kInfiniteTail)
        {
            // Two blocks of burst: the room comes up, through the blocks alone, before the first,
            // between them or after them.
            for (int block = 0; block < 3; ++block)
            {
                // when 0 adds the change before the first burst block and 1 between the two; at 2
                // no block runs, and the change is only added.
                if (withRoom && block == when)
                    runner.changes().add (room, 0, 1.0);
                if (block < 2)
                {
                    runner.run (frames);
                    peak = std::max (peak, largestOf (runner.outputs()));
                }
            }
            // Past the tail, a second more.
            const int64 heard = int64 (tail);
            // Runs tail plus 44100 frames of zeros; e.g. a tail of 10000 gives done values 0 to
            // 53248, 53 blocks. k % frames is taken as the frame in the block: in the block at
            // done 9216, frames from 784 on reach 10000 and count toward missed, earlier ones
            // toward peak.
            for (int64 done = 0; done < heard + int64 (rate); done += frames)
            {
                runner.runZeros (frames);
                const std::vector<double> samples = runner.outputs();
                for (size_t k = 0; k < samples.size(); ++k)
                    if (done + int64 (k % size_t (frames)) >= heard)
                        missed = std::max (missed, std::fabs (samples[k]));
                    else
                        peak = std::max (peak, std::fabs (samples[k]));
            }
        }
        instance.stop();
        // -96 dB is a factor of 10^-4.8, about 1.585e-5: with peak 1.0, missed may reach about
        // 0.0000158. Silence throughout gives 0 <= 0 and passes.
        const bool covered = missed <= peak * std::pow (10.0, -96.0 / 20.0);
        report.check (prefix + "the reported tail covers everything above -96 dB of the peak after a burst"
                          + (withRoom ? std::string (", Room Level raised ") + whens[when] + " it" : std::string()),
                      prepared == kResultOk && (tail == kInfiniteTail || covered),
                      "nothing above -96 dB after the tail",
                      prepared != kResultOk ? "setup " + resultText (prepared)
                                            : format ("tail %u samples, %s", unsigned (tail),
                                                      missed > 0.0 ? format ("then %.1f dB", 20.0 * std::log10 (missed / peak)).c_str()
                                                                   : "then silence"));
        if (!withRoom)
            break;
    }
}

/** Seconds of automation of every parameter in every block, mirrored to the controller as hosts
    do: the plug-in asks for no restart that makes a host deactivate it. */
void checkAutomationAsksNoRestart (CheckReport& report, PluginInstance& instance, const std::string& prefix)
{
    constexpr int32 frames = 1024;
    const tresult prepared = instance.prepare (kSample32, 44100.0, frames);
    BlockRunner runner (instance);
    const std::vector<ParamID> ids = automatableIds (instance.controller);
    // Only restart flags recorded from here on are counted.
    const size_t before = instance.handler.restartFlags().size();
    unsigned seed = 31u;
    // 3 * 44100 / 1024 is 129 blocks, about 3 s; no block runs if setup failed.
    for (int block = 0; block < 3 * 44100 / frames && prepared == kResultOk; ++block)
    {
        for (ParamID id : ids)
        {
            // A linear congruential step; unsigned overflow makes it mod 2^32, and the fixed seed
            // gives the same values each run.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give a value in [0, 1).
            const ParamValue value = double (seed >> 8) / double (1 << 24);
            runner.changes().add (id, 0, value);
            // The same value goes to the controller, as a host mirrors automation.
            instance.controller->setParamNormalized (id, value);
        }
        runner.run (frames);
    }
    instance.stop();
    const std::vector<int32> flags = instance.handler.restartFlags();
    int restarts = 0;
    // Counts each recorded request with any of the three flags; other restart flags are ignored.
    for (size_t i = before; i < flags.size(); ++i)
        restarts += (flags[i] & (kReloadComponent | kIoChanged | kLatencyChanged)) != 0 ? 1 : 0;
    report.check (prefix + "3 s of automation of every parameter in every block asks no restart of latency, I/O or component",
                  prepared == kResultOk && restarts == 0, "none", prepared != kResultOk ? "setup " + resultText (prepared)
                                                                                       : format ("%d", restarts));
}

void runProcessingChecks (HostSession& session, PluginInstance& instance, int32 sampleSize)
{
    CheckReport& report = session.report;
    const std::string size = sampleSize == kSample64 ? "64-bit" : "32-bit";
    const std::string prefix = "Processing " + size + ": ";
    const tresult offered = instance.processor->canProcessSampleSize (sampleSize);
    // If this size is not offered, no other check runs for it.
    if (!report.check (prefix + "sample size offered", offered == kResultTrue, "0 (ok)", resultText (offered)))
        return;

    report.running (prefix + "blocks");
    const std::string okText = "0 (ok), finite output, input untouched";
    auto finish = [&] (const std::string& name, const Verdict& verdict) {
        report.check (prefix + name, verdict.failure.empty(), okText, verdict.failure.empty() ? okText : verdict.failure);
    };

    {
        Verdict verdict;
        // The setup result is noted against a fresh runner, so its outputs and inputs are checked
        // too.
        verdict.note ("setup", instance.prepare (sampleSize, 44100.0, 8192), BlockRunner (instance));
        BlockRunner runner (instance);
        for (int block = 0; block < 200; ++block)
            verdict.note (format ("block %d", block), runner.run (64), runner);
        // The second thread starts after the first 200 blocks and is joined before the verdict is
        // read, so no two calls overlap.
        std::thread second ([&] {
            for (int block = 0; block < 200; ++block)
                verdict.note (format ("block %d on a second thread", block), runner.run (64), runner);
        });
        second.join();
        finish ("64-frame blocks of at most 8192, also from a second thread", verdict);
    }
    {
        Verdict verdict;
        instance.prepare (sampleSize, 44100.0, 512);
        BlockRunner runner (instance);
        // One flag per input channel, capped at 8: two channels give 4 combinations, 0 to 3, and
        // at most 256 are run.
        const uint64 combinations = uint64 (1) << std::min (runner.inputChannels(), 8);
        for (uint64 flags = 0; flags < combinations; ++flags)
            verdict.note (format ("silence flags %#llx", (unsigned long long) flags), runner.run (512, flags), runner);
        finish ("every silence-flag combination", verdict);

        Verdict silence;
        const uint64 all = combinations - 1;
        // 20 * 44100 / 512 + 1 is 1723 blocks, just over 20 s, with every flagged channel silent;
        // only the last block's output is checked for silence.
        for (int block = 0; block < 20 * 44100 / 512 + 1; ++block)
            silence.note (format ("silent block %d", block), runner.run (512, all), runner);
        const bool silentAtEnd = runner.outputsSilent();
        report.check (prefix + "20 s of flagged silence", silence.failure.empty() && silentAtEnd, okText + ", silent output at the end",
                      silence.failure.empty() ? (silentAtEnd ? "as expected" : "sound at the end") : silence.failure);
    }
    {
        std::string failure;
        for (bool withChanges : { false, true })
        {
            VST3ParameterChanges changes (4, 4);
            const std::vector<ParamID> ids = automatableIds (instance.controller);
            // Changes are added only on the second pass and only if an automatable parameter
            // exists.
            if (withChanges && !ids.empty())
                changes.add (ids[0], 0, 0.25);
            // Zeroed data means zero samples; the first call has no buses, the second one input
            // and one output bus with no channels.
            ProcessData data {};
            data.symbolicSampleSize = sampleSize;
            data.inputParameterChanges = &changes;
            const tresult noBuses = instance.processor->process (data);
            AudioBusBuffers emptyIn {}, emptyOut {};
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &emptyIn;
            data.outputs = &emptyOut;
            const tresult noChannels = instance.processor->process (data);
            // Only the first failing pass is reported.
            if ((noBuses != kResultOk || noChannels != kResultOk) && failure.empty())
                failure = format ("%s parameter changes: no buses %s, 0 channels %s", withChanges ? "with" : "without",
                                  resultText (noBuses).c_str(), resultText (noChannels).c_str());
        }
        report.check (prefix + "flush blocks", failure.empty(), "0 (ok)", failure.empty() ? "0 (ok)" : failure);
    }
    {
        Verdict verdict;
        instance.prepare (sampleSize, 44100.0, 8192);
        BlockRunner runner (instance);
        // A fixed seed repeats the same sizes; rand() % 8193 gives 0 to 8192.
        std::srand (12345);
        for (int block = 0; block < 300; ++block)
        {
            const int32 frames = int32 (std::rand() % 8193);
            verdict.note (format ("block of %d", int (frames)), runner.run (frames), runner);
        }
        finish ("random block sizes from 0 to 8192", verdict);
    }
    {
        Verdict verdict;
        const double rates[] = { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000,
                                 1234.5678, 12345.678, 123456.78, 1234567.8 };
        for (double rate : rates)
        {
            const tresult prepared = instance.prepare (sampleSize, rate, 1024);
            BlockRunner runner (instance);
            verdict.note (format ("setup at %.4f Hz", rate), prepared, runner);
            // A failed setup is recorded and its blocks are skipped; the next rate is still tried.
            for (int block = 0; block < 8 && prepared == kResultOk; ++block)
                verdict.note (format ("%.4f Hz", rate), runner.run (1024), runner);
        }
        finish ("sample rates 22050 to 384000 and odd ones", verdict);
    }
    {
        Verdict verdict;
        instance.prepare (sampleSize, 44100.0, 1024);
        BlockRunner runner (instance);
        const std::vector<ParamID> ids = automatableIds (instance.controller);
        // Counts above the number of parameters are cut to it. Values step through (offset / step
        // + p) % 11 tenths; e.g. step 100, parameter 0, offset 300 gives 0.3. Each parameter gets
        // ceil(1024 / step) points: 11 at step 100, 1024 at step 1.
        for (size_t count : { size_t (1), size_t (2), size_t (10), ids.size() })
            for (int32 step : { 100, 50, 1 })
            {
                for (size_t p = 0; p < std::min (count, ids.size()); ++p)
                    for (int32 offset = 0; offset < 1024; offset += step)
                        runner.changes().add (ids[p], offset, double ((offset / step + int32 (p)) % 11) / 10.0);
                verdict.note (format ("%zu parameters every %d samples", std::min (count, ids.size()), int (step)), runner.run (1024), runner);
            }
        finish ("automation of 1, 2, 10 and all parameters every 100, 50 and 1 samples", verdict);

        Verdict unknown;
        report.running (prefix + "a queue carrying ID 0xFFFFFFFF and no points");
        int32 index = 0;
        // Adds a queue with no points; index receives its slot.
        runner.changes().addParameterData (0xFFFFFFFFu, index);
        unknown.note ("queue with ID 0xFFFFFFFF", runner.run (1024), runner);
        finish ("a queue carrying ID 0xFFFFFFFF and no points", unknown);
    }
    // The checks below prepare the instance again themselves.
    instance.stop();
    // Both once: what they check does not depend on the sample size.
    if (sampleSize == kSample32)
    {
        report.running (prefix + "automation and restarts");
        checkAutomationAsksNoRestart (report, instance, prefix);
        report.running (prefix + "the tail");
        checkTail (report, instance, prefix);
    }
}
}

// Fixed-size entry points for the two sample sizes; only the 32-bit run adds the restart and tail
// checks.
void runProcessing32Checks (HostSession& session, PluginInstance& instance)
{
    runProcessingChecks (session, instance, kSample32);
}

void runProcessing64Checks (HostSession& session, PluginInstance& instance)
{
    runProcessingChecks (session, instance, kSample64);
}
