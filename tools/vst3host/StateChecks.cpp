/*
 * Checks that a plug-in's state survives saving and restoring, adding each outcome to the
 * session's report. Parameters are changed as a host changes them, on the controller and through a
 * processed block. Presets are then saved to and loaded from memory streams with the SDK's preset
 * file functions. With a bypass parameter, a preset is restored on the same instance before and
 * after the component is re-initialised, then loaded into a fresh instance, and bypass is judged
 * by outputs that equal the inputs. Finally the component state is carried into a second instance,
 * compared byte for byte, and both instances must give identical blocks.
 */
#include "BlockRunner.h"
#include "HostSession.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Writes the ID of the first parameter flagged as bypass into id. When there is none, it returns
// false and leaves id unchanged.
bool findBypass (IEditController* controller, ParamID& id)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & ParameterInfo::kIsBypass) != 0)
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

/** The first automatable parameter other than the bypass that is not read-only. */
bool findAutomatable (IEditController* controller, ParamID bypass, ParamID& id)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && info.id != bypass
            && (info.flags & ParameterInfo::kCanAutomate) != 0 && (info.flags & ParameterInfo::kIsReadOnly) == 0)
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

// Copies every byte the stream holds, whatever its seek position, so that two streams can be
// compared whole.
std::vector<char> bytesOf (MemoryStream& stream)
{
    return std::vector<char> (stream.getData(), stream.getData() + stream.getSize());
}

/** Sets a parameter as a host does: on the controller, and on the processor through a block. */
void setParameter (PluginInstance& instance, ParamID id, ParamValue value)
{
    instance.controller->setParamNormalized (id, value);
    // The processor sees a parameter only through process, so one 512-frame block at 44.1 kHz
    // carries the queued change. The instance is stopped again afterwards.
    instance.prepare (kSample32, 44100.0, 512);
    BlockRunner runner (instance);
    runner.changes().add (id, 0, value);
    runner.run (512);
    instance.stop();
}
}

namespace
{
/** The validator's bypass persistence, and more: bypass and a value set, a preset saved, both
    changed, the preset loaded; the controller must show the saved values and the processor
    play bypassed. */
void checkRestoredPreset (HostSession& session, PluginInstance& instance, ParamID bypass, const std::string& when)
{
    const std::string name = "State: the controller follows a restored preset" + when;
    // other starts as the bypass ID. With no other automatable parameter, the report then names
    // the bypass, and the value comparison below compares 0.0 with 0.0 and passes.
    ParamID other = bypass;
    const bool withOther = findAutomatable (instance.controller, bypass, other);
    setParameter (instance, bypass, 1.0);
    if (withOther)
        setParameter (instance, other, 0.25);
    // The value is read back rather than assumed to be 0.25, so the restore is compared with what
    // the controller actually held.
    const ParamValue saved = withOther ? instance.controller->getParamNormalized (other) : 0.0;
    MemoryStream preset;
    const bool stored = PresetFile::savePreset (&preset, FUID::fromTUID (session.processorClass), instance.component,
                                                instance.controller);
    // Both values are moved away from the saved ones, bypass to off and the other to 0.75, so the
    // load has something to undo.
    setParameter (instance, bypass, 0.0);
    if (withOther)
        setParameter (instance, other, 0.75);
    // Rewound so that loadPreset reads from the start of what savePreset wrote.
    preset.seek (0, IBStream::kIBSeekSet, nullptr);
    const bool loaded = PresetFile::loadPreset (&preset, FUID::fromTUID (session.processorClass), instance.component,
                                                instance.controller);
    // A normalised value of 0.5 or more counts as bypass on.
    const bool bypassed = instance.controller->getParamNormalized (bypass) >= 0.5;
    const ParamValue restored = withOther ? instance.controller->getParamNormalized (other) : 0.0;
    instance.prepare (kSample32, 44100.0, 512);
    BlockRunner runner (instance);
    // A bypassed processor must pass its input through unchanged.
    const bool copied = runner.run (512) == kResultOk && runner.outputsEqualInputs();
    instance.stop();
    // Allows for rounding in the preset round trip.
    const bool sameValue = std::fabs (restored - saved) < 1e-6;
    session.report.check (name, stored && loaded && bypassed && sameValue && copied,
                          format ("saved and loaded, bypass on in the controller, value %u at %.6f, input passed through",
                                  unsigned (other), saved),
                          format ("saved %s, loaded %s, bypass %s in the controller, value %u at %.6f, %s", stored ? "yes" : "no",
                                  loaded ? "yes" : "no", bypassed ? "on" : "off", unsigned (other), restored,
                                  copied ? "input passed through" : "output differs from input"));
    // Bypass is turned off again, so that later checks start from an active processor.
    setParameter (instance, bypass, 0.0);
}
}

// Runs the state checks in a fixed order on one instance, creating second instances from the
// session where a check needs them.
void runStateChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    const FUID processorClass = FUID::fromTUID (session.processorClass);

    ParamID restoredBypass = 0;
    if (findBypass (instance.controller, restoredBypass))
    {
        // The restored-preset check runs twice, around reinitializeComponent, so a component that
        // restores state only before terminate and initialize fails the second run.
        checkRestoredPreset (session, instance, restoredBypass, "");
        const std::string error = instance.reinitializeComponent();
        report.check ("State: the component terminated and initialised", error.empty(), "both calls 0 (ok)",
                      error.empty() ? "both calls 0 (ok)" : error);
        checkRestoredPreset (session, instance, restoredBypass, " after the component's terminate and initialize");
    }

    ParamID bypass = 0;
    // With no bypass parameter the check passes and reports none.
    if (!findBypass (instance.controller, bypass))
        report.check ("State: bypass survives a preset file", true, "a bypass parameter, or none to keep", "none");
    else
    {
        setParameter (instance, bypass, 1.0);
        MemoryStream preset;
        const bool saved = PresetFile::savePreset (&preset, processorClass, instance.component, instance.controller);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        // A fresh instance shows whether the preset alone carries the bypass, apart from whatever
        // the first instance still holds.
        std::unique_ptr<PluginInstance> second = session.createInstance ("the preset file");
        bool loaded = false, bypassed = false, copied = false;
        if (second)
        {
            loaded = PresetFile::loadPreset (&preset, processorClass, second->component, second->controller);
            bypassed = second->controller->getParamNormalized (bypass) >= 0.5;
            second->prepare (kSample32, 44100.0, 512);
            BlockRunner runner (*second);
            copied = runner.run (512) == kResultOk && runner.outputsEqualInputs();
        }
        report.check ("State: bypass survives a preset file", saved && loaded && bypassed && copied,
                      "saved, loaded, bypass on in the controller, input passed through",
                      format ("saved %s, loaded %s, bypass %s, %s", saved ? "yes" : "no", loaded ? "yes" : "no",
                              bypassed ? "on" : "off", copied ? "input passed through" : "output differs from input"));
        // Bypass is turned off again before the state round trip below reads the component state.
        setParameter (instance, bypass, 0.0);
    }

    MemoryStream first;
    // This state is read three times, by the second instance's component, by its controller and by
    // bytesOf. Each read advances the position, hence the rewinds between reads.
    const tresult got = instance.component->getState (&first);
    first.seek (0, IBStream::kIBSeekSet, nullptr);
    // If no second instance can be made, the two round-trip checks are not reported.
    std::unique_ptr<PluginInstance> second = session.createInstance ("the state round trip");
    if (!second)
        return;
    const tresult set = second->component->setState (&first);
    first.seek (0, IBStream::kIBSeekSet, nullptr);
    second->controller->setComponentState (&first);
    MemoryStream again;
    const tresult gotAgain = second->component->getState (&again);
    // Passes only when all three calls succeed and the second instance writes back exactly the
    // bytes it was given.
    const bool sameStream = got == kResultOk && set == kResultOk && gotAgain == kResultOk && bytesOf (first) == bytesOf (again);
    report.check ("State: a round trip into a second instance gives the same stream", sameStream,
                  format ("the same %lld bytes", (long long) first.getSize()),
                  format ("get %s, set %s, get %s, %lld bytes%s", resultText (got).c_str(), resultText (set).c_str(),
                          resultText (gotAgain).c_str(), (long long) again.getSize(),
                          bytesOf (first) == bytesOf (again) ? ", the same" : ", different"));

    // Both instances are prepared alike and run sixteen 512-frame blocks side by side. Because the
    // flag is and-ed last, it stays false once a block differs or fails.
    instance.prepare (kSample32, 44100.0, 512);
    second->prepare (kSample32, 44100.0, 512);
    BlockRunner one (instance);
    BlockRunner other (*second);
    bool sameOutput = true;
    for (int block = 0; block < 16; ++block)
        sameOutput = one.run (512) == kResultOk && other.run (512) == kResultOk && one.outputs() == other.outputs() && sameOutput;
    instance.stop();
    report.check ("State: a round trip into a second instance gives the same output", sameOutput, "identical blocks",
                  sameOutput ? "identical blocks" : "different blocks");
}
