#include "BlockRunner.h"
#include "HostSession.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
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

std::vector<char> bytesOf (MemoryStream& stream)
{
    return std::vector<char> (stream.getData(), stream.getData() + stream.getSize());
}

/** Sets a parameter as a host does: on the controller, and on the processor through a block. */
void setParameter (PluginInstance& instance, ParamID id, ParamValue value)
{
    instance.controller->setParamNormalized (id, value);
    instance.prepare (kSample32, 44100.0, 512);
    BlockRunner runner (instance);
    runner.changes().add (id, 0, value);
    runner.run (512);
    instance.stop();
}
}

void runStateChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    const FUID processorClass = FUID::fromTUID (session.processorClass);

    ParamID bypass = 0;
    if (!findBypass (instance.controller, bypass))
        report.check ("State: bypass survives a preset file", true, "a bypass parameter, or none to keep", "none");
    else
    {
        setParameter (instance, bypass, 1.0);
        MemoryStream preset;
        const bool saved = PresetFile::savePreset (&preset, processorClass, instance.component, instance.controller);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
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
        setParameter (instance, bypass, 0.0);
    }

    MemoryStream first;
    const tresult got = instance.component->getState (&first);
    first.seek (0, IBStream::kIBSeekSet, nullptr);
    std::unique_ptr<PluginInstance> second = session.createInstance ("the state round trip");
    if (!second)
        return;
    const tresult set = second->component->setState (&first);
    first.seek (0, IBStream::kIBSeekSet, nullptr);
    second->controller->setComponentState (&first);
    MemoryStream again;
    const tresult gotAgain = second->component->getState (&again);
    const bool sameStream = got == kResultOk && set == kResultOk && gotAgain == kResultOk && bytesOf (first) == bytesOf (again);
    report.check ("State: a round trip into a second instance gives the same stream", sameStream,
                  format ("the same %lld bytes", (long long) first.getSize()),
                  format ("get %s, set %s, get %s, %lld bytes%s", resultText (got).c_str(), resultText (set).c_str(),
                          resultText (gotAgain).c_str(), (long long) again.getSize(),
                          bytesOf (first) == bytesOf (again) ? ", the same" : ", different"));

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
