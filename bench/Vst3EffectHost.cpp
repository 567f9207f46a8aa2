/*
 * Drives one VST3 audio effect through a host's call sequence. open picks the effect class,
 * creates the instance and asks for stereo in and out; setState, prepare and process then work on
 * that instance. prepare uses the rate saved by open. Each step returns an empty string on
 * success, else a message, and only open creates the instance, so it must succeed first.
 */
#include "bench/Vst3EffectHost.h"

#include "SampleBlock.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string Vst3EffectHost::open (PluginModule& module, double sampleRate)
{
    rate = sampleRate;
    TUID processorClass {};
    bool found = false;
    // The loop stops at the first match, so the first audio effect class in factory order is the
    // one used.
    for (int32 i = 0; i < module.factory()->countClasses() && ! found; ++i)
    {
        PClassInfo info {};
        if (module.factory()->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (processorClass, info.cid, sizeof (TUID));
            found = true;
        }
    }
    if (! found)
        return "the bundle has no audio effect class";

    instance = std::make_unique<PluginInstance> (module.factory(), processorClass, &hostApplication);
    if (auto problem = instance->create(); ! problem.empty())
        return problem;
    SpeakerArrangement in = SpeakerArr::kStereo, out = SpeakerArr::kStereo;
    if (instance->processor->setBusArrangements (&in, 1, &out, 1) != kResultOk)
        return "the plug-in refused stereo buses";
    return {};
}

Vst3EffectHost::~Vst3EffectHost()
{
    instance.reset();
}

std::string Vst3EffectHost::setState (const std::string& bytes)
{
    MemoryStream stream;
    int32 written = 0;
    stream.write (const_cast<char*> (bytes.data()), static_cast<int32> (bytes.size()), &written);
    // Writing leaves the position at the end, so without this rewind the component would read
    // nothing.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    if (instance->component->setState (&stream) != kResultOk)
        return "the component refused the state";
    // The component's read moved the position, so this rewind hands the controller the same bytes
    // from the start.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    if (instance->controller->setComponentState (&stream) != kResultOk)
        return "the controller refused the state";
    return {};
}

std::string Vst3EffectHost::prepare (int maxFrames)
{
    return instance->prepare (kSample32, rate, maxFrames) == kResultOk ? std::string() : "the plug-in refused the processing setup";
}

void Vst3EffectHost::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    // Channel 0 is left and 1 is right on both sides, matching the stereo arrangements requested
    // in open.
    float* inputs[2] = { const_cast<float*> (inLeft), const_cast<float*> (inRight) };
    float* outputs[2] = { outLeft, outRight };
    SampleBlock block (inputs, outputs, 2, frames, kRealtime);
    instance->processor->process (block.data);
}
