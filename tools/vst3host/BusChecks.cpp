/*
 * Checks a plug-in's audio buses through its component and processor: names and channel counts
 * against arrangements, switching the first bus of each direction off and on, then every pair from
 * fifteen speaker arrangements applied to the first input and first output bus. For each pair it
 * stops the instance, sets the arrangements, checks the bus info again, prepares at 32 bits, 44100
 * Hz and 512 frames, and processes one block with a new BlockRunner. Only the first failing pair
 * is kept for each of the two pair verdicts. At the end it stops the instance and sets back the
 * arrangements read before the pairs.
 */
#include "BlockRunner.h"
#include "HostSession.h"

#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A display name for the verdict text, paired with its arrangement.
struct NamedArrangement
{
    const char* name;
    SpeakerArrangement arrangement;
};

// Mono, stereo, the other two-speaker sets, 3.0 to 4.1 in their cine and music forms, and 5.0.
const NamedArrangement arrangements[] = {
    { "mono", SpeakerArr::kMono },           { "stereo", SpeakerArr::kStereo },
    { "stereo surround", SpeakerArr::kStereoSurround }, { "stereo center", SpeakerArr::kStereoCenter },
    { "stereo side", SpeakerArr::kStereoSide }, { "stereo C+LFE", SpeakerArr::kStereoCLfe },
    { "3.0 cine", SpeakerArr::k30Cine },     { "3.0 music", SpeakerArr::k30Music },
    { "3.1 cine", SpeakerArr::k31Cine },     { "3.1 music", SpeakerArr::k31Music },
    { "4.0 cine", SpeakerArr::k40Cine },     { "4.0 music", SpeakerArr::k40Music },
    { "4.1 cine", SpeakerArr::k41Cine },     { "4.1 music", SpeakerArr::k41Music },
    { "5.0", SpeakerArr::k50 },
};

/** Buses whose reported channel count differs from their arrangement's, or that have no name. */
std::string busProblems (IAudioProcessor* processor, IComponent* component)
{
    // Each problem ends with "; ", so an empty string means no problem was found.
    std::string problems;
    for (BusDirection direction : { kInput, kOutput })
        for (int32 b = 0; b < component->getBusCount (kAudio, direction); ++b)
        {
            const char* side = direction == kInput ? "input" : "output";
            BusInfo info {};
            SpeakerArrangement arrangement = 0;
            // Once the info call fails, the arrangement is not asked for. info was
            // zero-initialised, so such a bus also reads as unnamed below.
            if (component->getBusInfo (kAudio, direction, b, info) != kResultOk)
                problems += format ("%s %d has no info; ", side, int (b));
            else if (processor->getBusArrangement (direction, b, arrangement) != kResultOk)
                problems += format ("%s %d has no arrangement; ", side, int (b));
            else if (info.channelCount != SpeakerArr::getChannelCount (arrangement))
                problems += format ("%s %d reports %d channels, its arrangement has %d; ", side, int (b),
                                    int (info.channelCount), int (SpeakerArr::getChannelCount (arrangement)));
            if (info.name[0] == 0)
                problems += format ("%s %d is unnamed; ", side, int (b));
        }
    return problems;
}

std::vector<SpeakerArrangement> currentArrangements (IAudioProcessor* processor, IComponent* component, BusDirection direction)
{
    // The vector starts at zeros, so a bus whose getBusArrangement fails keeps arrangement 0.
    std::vector<SpeakerArrangement> list (size_t (std::max (0, component->getBusCount (kAudio, direction))));
    for (size_t b = 0; b < list.size(); ++b)
        processor->getBusArrangement (direction, int32 (b), list[b]);
    return list;
}
}

void runBusChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    IComponent* component = instance.component;
    IAudioProcessor* processor = instance.processor;

    const std::string problems = busProblems (processor, component);
    report.check ("Buses: named, channel counts equal their arrangements'", problems.empty(), "no problem",
                  problems.empty() ? "none" : problems);

    std::string switching;
    for (BusDirection direction : { kInput, kOutput })
        if (component->getBusCount (kAudio, direction) > 0)
        {
            // On comes last, so the bus is left active when that call succeeds.
            const tresult off = component->activateBus (kAudio, direction, 0, false);
            const tresult on = component->activateBus (kAudio, direction, 0, true);
            if (off != kResultOk || on != kResultOk)
                switching += format ("%s: off %s, on %s; ", direction == kInput ? "input" : "output",
                                     resultText (off).c_str(), resultText (on).c_str());
        }
    report.check ("Buses: the main buses switch off and on", switching.empty(), "0 (ok) each way",
                  switching.empty() ? "0 (ok) each way" : switching);

    // Read before the pairs so the original layout can be restored at the end.
    const std::vector<SpeakerArrangement> originalIn = currentArrangements (processor, component, kInput);
    const std::vector<SpeakerArrangement> originalOut = currentArrangements (processor, component, kOutput);
    std::string inconsistent, unprocessed;
    int accepted = 0;
    for (const NamedArrangement& in : arrangements)
        for (const NamedArrangement& out : arrangements)
        {
            // Stopping first means setBusArrangements is called on an inactive processor.
            instance.stop();
            // The current arrangements are read again for each pair, so buses past the first keep
            // whatever the previous pair left them.
            std::vector<SpeakerArrangement> ins = currentArrangements (processor, component, kInput);
            std::vector<SpeakerArrangement> outs = currentArrangements (processor, component, kOutput);
            if (!ins.empty())
                ins[0] = in.arrangement;
            if (!outs.empty())
                outs[0] = out.arrangement;
            // A refused pair is not a failure in itself: the plug-in may keep its previous layout,
            // but the info must stay consistent and the block below must still process.
            if (instance.setBusArrangements (ins.data(), int32 (ins.size()), outs.data(), int32 (outs.size())) == kResultOk)
                ++accepted;
            const std::string pair = std::string (in.name) + " to " + out.name;
            const std::string found = busProblems (processor, component);
            if (!found.empty() && inconsistent.empty())
                inconsistent = pair + ": " + found;
            // A failed prepare skips the block, and its result is reported in place of process's.
            const tresult prepared = instance.prepare (kSample32, 44100.0, 512);
            // A new runner for each pair, because the channel counts may have changed.
            BlockRunner runner (instance);
            const tresult processed = prepared == kResultOk ? runner.run (512) : prepared;
            if ((processed != kResultOk || !runner.outputsFinite()) && unprocessed.empty())
                unprocessed = pair + ": " + resultText (processed);
        }
    // 15 arrangements each way gives the 225 pairs counted in the verdict.
    report.check ("Buses: 15 x 15 arrangements leave the bus info consistent", inconsistent.empty(), "consistent after every pair",
                  inconsistent.empty() ? format ("consistent, %d of 225 pairs accepted", accepted) : "first: " + inconsistent);
    report.check ("Buses: a block processes after every arrangement pair", unprocessed.empty(), "0 (ok) and finite output",
                  unprocessed.empty() ? "every block" : "first failing: " + unprocessed);

    instance.stop();
    std::vector<SpeakerArrangement> ins = originalIn;
    std::vector<SpeakerArrangement> outs = originalOut;
    // The restore's result is not checked.
    instance.setBusArrangements (ins.data(), int32 (ins.size()), outs.data(), int32 (outs.size()));
}
