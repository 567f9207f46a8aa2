// velto-vst2-host check <bundle> <unique id> <parameter count> [editor colour]: loads the bundle's
// binary as a VST2 effect through VSTPluginMain and checks it; one PASS or FAIL line per check.
#include "Vst2Host.h"
#include "../vst3host/PluginModule.h"

#include "adapters/vst2/Vst2Extensions.h"
#include "support/CommaLocale.h"

#include "platform/vst3/VST3ParameterChanges.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <X11/Xutil.h>
#include <chrono>
#include <clocale>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Samples per block in every processing check, also passed to effSetBlockSize and the VST3 setup.
constexpr int blockSize = 256;
// Count of FAIL lines; main exits with 1 if it is not 0.
int failures = 0;

void report (bool passed, const std::string& what)
{
    std::printf ("%s %s\n", passed ? "PASS" : "FAIL", what.c_str());
    failures += passed ? 0 : 1;
}

/** Channels of test signal and output, in either precision. */
template <typename Sample>
struct Buffers
{
    std::vector<std::vector<Sample>> in, out;
    std::vector<Sample*> inPointers, outPointers;

    // Each input sample comes from a linear congruential state: bits 8 and up, modulo 2001, minus
    // 1000, over 1000, giving [-1, 1]. For seed 1 the first state is 1015568748; shifted right by
    // 8 that is 3967065, modulo 2001 gives 1083, so the sample is 0.083. The same seed always
    // gives the same signal, which lets the VST2 and VST3 runs be compared sample for sample.
    Buffers (int channels, unsigned seed)
    {
        in.assign (size_t (channels), std::vector<Sample> (blockSize));
        out.assign (size_t (channels), std::vector<Sample> (blockSize));
        for (auto& channel : in)
            for (Sample& sample : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                sample = Sample (int (seed >> 8) % 2001 - 1000) / Sample (1000);
            }
        // The pointer arrays are built only after both vectors are fully assigned, so the pointers
        // stay valid for the object's life.
        for (int c = 0; c < channels; ++c)
        {
            inPointers.push_back (in[size_t (c)].data());
            outPointers.push_back (out[size_t (c)].data());
        }
    }
};

// The overloads pick single- or double-precision processing from the buffer type; both write
// blockSize samples into out.
void run (AEffect* effect, Buffers<float>& buffers)
{
    effect->processReplacing (effect, buffers.inPointers.data(), buffers.outPointers.data(), blockSize);
}
void run (AEffect* effect, Buffers<double>& buffers)
{
    effect->processDoubleReplacing (effect, buffers.inPointers.data(), buffers.outPointers.data(), blockSize);
}

/** Whether text ends with a NUL inside bound, is whole UTF-8, and the bytes past bound are untouched. */
bool withinBound (const char* buffer, int bound, char untouched)
{
    // No NUL within the first bound bytes means the text filled or overran its limit.
    const void* end = std::memchr (buffer, 0, size_t (bound));
    if (end == nullptr)
        return false;
    // The 16 bytes after bound must still hold the fill value; callers pass 128-byte buffers with
    // bounds of at most 64.
    for (int i = bound; i < bound + 16; ++i)
        if (buffer[i] != untouched)
            return false;
    const auto* text = reinterpret_cast<const unsigned char*> (buffer);
    for (size_t i = 0; text[i] != 0;)
    {
        // The lead byte gives the sequence length: below 0x80 one byte, 0xC2–0xDF two, 0xE0–0xEF
        // three, 0xF0 and up four. 0x80–0xC1 gives 0 and fails. For example, "é" is 0xC3 0xA9:
        // length 2, and 0xA9 & 0xC0 is 0x80.
        const int length = text[i] < 0x80 ? 1 : text[i] >= 0xF0 ? 4 : text[i] >= 0xE0 ? 3 : text[i] >= 0xC2 ? 2 : 0;
        if (length == 0)
            return false;
        // A sequence cut short reaches the terminating NUL, whose top bits are 00, so it fails
        // here without reading past the string.
        for (int k = 1; k < length; ++k)
            if ((text[i + size_t (k)] & 0xC0) != 0x80)
                return false;
        i += size_t (length);
    }
    return true;
}

// Returns the first parameter whose name starts with prefix, or -1 if none does.
int parameterNamed (Vst2Host& host, AEffect* effect, const char* prefix)
{
    for (int i = 0; i < effect->numParams; ++i)
    {
        // Zeroed so that a name the effect leaves unwritten compares as empty.
        char name[64] {};
        host.call (effect, effGetParamName, i, 0, name);
        if (std::strncmp (name, prefix, std::strlen (prefix)) == 0)
            return i;
    }
    return -1;
}

std::vector<char> chunkOf (Vst2Host& host, AEffect* effect)
{
    void* data = nullptr;
    // effGetChunk returns the size and stores a pointer to the data in data. The bytes are copied
    // into the vector at once. A size of 0 or less, or a null pointer, gives an empty vector.
    const VstIntPtr size = host.call (effect, effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return std::vector<char> (static_cast<char*> (data), static_cast<char*> (data) + size);
}

void resume (Vst2Host& host, AEffect* effect, bool doublePrecision)
{
    // Rate, block size and precision are set before effMainsChanged with 1 resumes the effect, so
    // it starts with them in place.
    host.call (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.call (effect, effSetBlockSize, 0, blockSize);
    host.call (effect, effSetProcessPrecision, 0, doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32);
    host.call (effect, effMainsChanged, 0, 1);
}

void checkEntry (Vst2Host& host)
{
    // Both refused opens must leave nothing for ModuleExit to undo, so exitModule is expected to
    // return false. The version answer is restored before any later check opens an effect.
    report (host.open (true) == nullptr, "a null callback gives no effect");
    Vst2Host::setVersionAnswer (0);
    report (host.open() == nullptr, "a version answer of 0 gives no effect");
    Vst2Host::setVersionAnswer (kVstVersion);
    report (!host.exitModule(), "refused entries leave no module initialisation behind");
}

void checkRecord (Vst2Host& host, int32_t uniqueId, int parameterCount, bool editor)
{
    AEffect* effect = host.open();
    if (effect == nullptr)
        return report (false, "VSTPluginMain gives an effect");
    report (effect->magic == kEffectMagic && effect->uniqueID == uniqueId, "the record has the magic and the unique ID");
    report (effect->numInputs == 2 && effect->numOutputs == 2 && effect->numPrograms == 1, "2/2 channels and one program");
    // Only the required bits are compared, so the effect may set further flags.
    const auto flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks | (editor ? effFlagsHasEditor : 0);
    report ((effect->flags & flags) == flags, std::string ("replacing, double replacing, program chunks") + (editor ? " and editor" : "") + " flags");
    report (effect->numParams == parameterCount, "numParams is " + std::to_string (parameterCount) + ", got " + std::to_string (effect->numParams));

    struct Text
    {
        int opcode;
        int index;
        int bound;
    };
    // Each entry is an opcode, its index and the most bytes the text may use including its NUL.
    // That is 24 for program names, 64 for effect, vendor and product, 32 per parameter name, and
    // 8 per label and display.
    std::vector<Text> texts { { effGetProgramName, 0, 24 }, { effGetProgramNameIndexed, 0, 24 }, { effGetEffectName, 0, 64 },
                              { effGetVendorString, 0, 64 }, { effGetProductString, 0, 64 } };
    for (int i = 0; i < effect->numParams; ++i)
    {
        texts.push_back ({ effGetParamName, i, 32 });
        for (int opcode : { effGetParamLabel, effGetParamDisplay })
            texts.push_back ({ opcode, i, 8 });
    }
    bool bounded = true;
    for (const Text& text : texts)
    {
        char buffer[128];
        // The 0x7F fill lets withinBound see writes past the bound.
        std::memset (buffer, 0x7F, sizeof buffer);
        host.call (effect, text.opcode, text.index, 0, buffer);
        bounded = bounded && withinBound (buffer, text.bound, 0x7F);
    }
    report (bounded, "every text stays within its bound, cut between whole characters");

    bool refused = true;
    // Each opcode gets a null buffer and must answer 0.
    for (int opcode : { effGetParamName, effGetParamDisplay, effGetParamLabel, effGetProgramName, effGetEffectName, effEditGetRect, effGetChunk })
        refused = refused && host.call (effect, opcode, 0, 0, nullptr) == 0;
    char untouched[16];
    std::memset (untouched, 0x7F, sizeof untouched);
    // Indices just below, just past and far past the parameter range. One 0x7F buffer is shared by
    // these calls, so a write by any of them shows in the all_of check.
    for (int index : { -1, effect->numParams, 1 << 20 })
        for (int opcode : { effGetParamName, effGetParamDisplay, effGetParamLabel })
            refused = refused && host.call (effect, opcode, index, 0, untouched) == 0;
    refused = refused && host.call (effect, effGetProgramNameIndexed, 1, 0, untouched) == 0;
    refused = refused && std::all_of (untouched, untouched + 16, [] (char c) { return c == 0x7F; });
    // Out-of-range setParameter and getParameter go through the function pointers;
    // getParameter(-1) must give 0.
    effect->setParameter (effect, effect->numParams, 0.5f);
    refused = refused && effect->getParameter (effect, -1) == 0.0f;
    report (refused, "null buffers and indices out of range answer 0 and write nothing");
    host.close (effect);

    // A fresh effect starts the mono request from its default 2/2 record.
    effect = host.open();
    // Only type and channel count are set; the speaker entries past the struct stay zeroed.
    std::vector<char> speakers (sizeof (VstSpeakerArrangement) + 2 * sizeof (VstSpeakerProperties));
    auto* mono = reinterpret_cast<VstSpeakerArrangement*> (speakers.data());
    mono->type = kSpeakerArrMono;
    mono->numChannels = 1;
    // The same mono arrangement goes in as the input (value) and the output (ptr).
    const VstIntPtr accepted = host.call (effect, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (mono), mono);
    report (accepted == 1 && effect->numInputs == 1 && effect->numOutputs == 1, "1/1 channels after a mono request");
    host.close (effect);
}

std::string textOf (Vst2Host& host, AEffect* effect, int opcode, int index)
{
    // Zeroed 64 bytes; the result is the text up to its first NUL.
    char text[64] {};
    host.call (effect, opcode, index, 0, text);
    return text;
}

/** Every name whole (the same as the properties' full label) and no two alike. */
void checkNames (Vst2Host& host)
{
    AEffect* effect = host.open();
    std::set<std::string> seen;
    std::string repeated, cut, unanswered;
    for (int i = 0; i < effect->numParams; ++i)
    {
        const std::string name = textOf (host, effect, effGetParamName, i);
        Vst2Extensions::ParameterProperties properties {};
        // The 0x7F fill means a label the effect does not write has no NUL and counts as
        // unanswered.
        std::memset (&properties, 0x7F, sizeof properties);
        if (host.call (effect, Vst2Extensions::effGetParameterProperties, i, 0, &properties) != 1
            || std::memchr (properties.label, 0, sizeof properties.label) == nullptr
            || std::memchr (properties.shortLabel, 0, sizeof properties.shortLabel) == nullptr)
            unanswered += std::to_string (i) + " ";
        else if (name != properties.label)
            cut += "\"" + name + "\" ";
        // An empty name counts as repeated, as does any name already in seen.
        if (name.empty() || !seen.insert (name).second)
            repeated += "\"" + name + "\" ";
    }
    report (repeated.empty() && cut.empty() && unanswered.empty(),
            std::to_string (effect->numParams) + " names, distinct and whole, with their properties"
                + (repeated.empty() ? "" : "; repeated: " + repeated) + (cut.empty() ? "" : "; cut: " + cut)
                + (unanswered.empty() ? "" : "; no properties: " + unanswered));
    host.close (effect);
}

/** What the host shows reads back, at both ends and inside, under the C locale and a comma-decimal one. */
void checkTexts (Vst2Host& host)
{
    CommaLocale comma;
    // When CommaLocale is not built, the second entry is empty and is reported as a failure
    // instead of tested.
    for (const char* locale : { "C", comma.isBuilt() ? comma.name() : "" })
    {
        if (*locale == 0 || std::setlocale (LC_ALL, locale) == nullptr)
        {
            report (false, std::string ("a comma-decimal locale to read texts under"));
            continue;
        }
        AEffect* effect = host.open();
        std::string unread;
        for (int i = 0; i < effect->numParams; ++i)
            for (float value : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
            {
                effect->setParameter (effect, i, value);
                const std::string shown = textOf (host, effect, effGetParamDisplay, i);
                // The parameter is moved to the far end before the shown text is parsed, so a
                // matching read-back proves effString2Parameter set it. For example, 0.25 is moved
                // to 1.0 and 0.75 to 0.0.
                effect->setParameter (effect, i, value < 0.5f ? 1.0f : 0.0f);
                const bool read = host.call (effect, effString2Parameter, i, 0, const_cast<char*> (shown.c_str())) == 1;
                if (!read || textOf (host, effect, effGetParamDisplay, i) != shown)
                    unread += std::to_string (i) + "@" + std::to_string (value).substr (0, 4) + " \"" + shown + "\" ";
            }
        report (unread.empty(), std::string ("every display text reads back under the ") + locale + " locale"
                                    + (unread.empty() ? "" : ": not " + unread));
        host.close (effect);
    }
    // Later checks format and parse numbers under the C locale again.
    std::setlocale (LC_ALL, "C");
}

/** After a burst, a host that runs exactly the tail the effect reported when it was resumed
    hears everything above -96 dB of the peak, with a "Room Level", where there is one, raised by
    automation alone before, during or after the burst. */
void checkTail (Vst2Host& host)
{
    const char* const whens[] = { "before", "during", "after" };
    for (int when = 0; when < 3; ++when)
    {
        AEffect* effect = host.open();
        resume (host, effect, false);
        // The tail is taken right after resume, as the check's rule requires.
        const VstIntPtr tail = host.call (effect, Vst2Extensions::effGetTailSize);
        const int room = parameterNamed (host, effect, "Room Level");
        double peak = 0.0, missed = 0.0;
        // Two blocks of burst: the room comes up before the first, between them or after them.
        Buffers<float> burst (2, 6);
        for (int block = 0; block < 2; ++block)
        {
            // block == when raises Room Level before block 0 (when 0) or between the two blocks
            // (when 1); when 2 is handled after the loop.
            if (room >= 0 && block == when)
                effect->setParameter (effect, room, 1.0f);
            run (effect, burst);
            for (const auto& channel : burst.out)
                for (float sample : channel)
                    peak = std::max (peak, double (std::fabs (sample)));
        }
        if (room >= 0 && when == 2)
            effect->setParameter (effect, room, 1.0f);
        // The input is zeroed at once, so this seed has no effect on the signal.
        Buffers<float> quiet (2, 7);
        for (auto& channel : quiet.in)
            std::fill (channel.begin(), channel.end(), 0.0f);
        // Past the tail, a second more.
        const VstIntPtr heard = std::max<VstIntPtr> (tail, 0);
        // Runs whole blocks until at least tail + 48000 samples have passed. With a tail of 1000
        // that is ceil(49000 / 256) = 192 blocks.
        for (VstIntPtr done = 0; done < heard + 48000; done += blockSize)
        {
            run (effect, quiet);
            for (const auto& channel : quiet.out)
                for (int i = 0; i < blockSize; ++i)
                    if (done + i >= heard)
                        missed = std::max (missed, double (std::fabs (channel[size_t (i)])));
                    else
                        peak = std::max (peak, double (std::fabs (channel[size_t (i)])));
        }
        // -96 dB is a factor of 10^-4.8, about 1.58e-5 of the peak.
        report (tail >= 1 && peak > 0.0 && missed <= peak * std::pow (10.0, -96.0 / 20.0),
                "effGetTailSize (" + std::to_string (tail) + " samples) covers everything above -96 dB of the peak"
                    + (room >= 0 ? std::string (", Room Level raised ") + whens[when] + " the burst" : std::string())
                    + (missed > 0.0 ? ", after it " + std::to_string (20.0 * std::log10 (missed / peak)) + " dB" : ""));
        host.close (effect);
        // Without a Room Level parameter the three runs would be the same, so only the first is
        // made.
        if (room < 0)
            break;
    }
}

/** Three seconds of automation of every parameter in every block: the host is told of no I/O
    change, as nothing a host automates changes latency or tail. */
void checkAutomationNotices (Vst2Host& host)
{
    AEffect* effect = host.open();
    resume (host, effect, false);
    Buffers<float> buffers (2, 8);
    // Drains notices left from earlier checks so that only this run's are counted.
    Vst2Host::takeCalls();
    unsigned seed = 29u;
    // 3 * 48000 / 256 is 562 blocks by integer division, just under three seconds.
    for (int block = 0; block < 3 * 48000 / blockSize; ++block)
    {
        for (int i = 0; i < effect->numParams; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the state over 2^24 give a value in [0, 1).
            effect->setParameter (effect, i, float (seed >> 8) / float (1 << 24));
        }
        run (effect, buffers);
        // Fetches parameter 0's display text each block between the changes; the text itself is
        // discarded.
        textOf (host, effect, effGetParamDisplay, 0);
    }
    const std::vector<Vst2Host::Call> calls = Vst2Host::takeCalls();
    const auto told = std::count_if (calls.begin(), calls.end(),
                                     [] (const Vst2Host::Call& call) { return call.opcode == Vst2Extensions::audioMasterIOChanged; });
    report (told == 0, "3 s of automation of every parameter in every block tells no I/O change, told "
                           + std::to_string (told));
    host.close (effect);
}

/** The same blocks through the bundle's VST3 processor: the change arrives as a queue. */
template <typename Sample>
std::vector<std::vector<Sample>> vst3Output (const std::string& bundle, ParamID id, double value)
{
    PluginModule module;
    // A non-empty result from open is an error. The empty output then fails the comparison in
    // checkProcessing.
    if (!module.open (bundle).empty())
        return {};
    IPluginFactory* factory = module.factory();
    std::vector<std::vector<Sample>> result;
    // Only the first class that is an audio effect and creates an IComponent is run; the break
    // ends the search.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        void* made = nullptr;
        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0
            || factory->createInstance (info.cid, IComponent::iid, &made) != kResultOk)
            continue;
        // owned adopts the reference from createInstance, so IPtr releases it when it goes out of
        // scope.
        IPtr<IComponent> component = owned (static_cast<IComponent*> (made));
        HostApplication context;
        component->initialize (&context);
        FUnknownPtr<IAudioProcessor> processor (component);
        // Stereo in and out, matching the 2/2 record of the VST2 effect.
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        // The same 48000 Hz and block size as resume, with the sample size chosen from Sample.
        ProcessSetup setup { kRealtime, sizeof (Sample) == 8 ? kSample64 : kSample32, blockSize, 48000.0 };
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
        VST3ParameterChanges changes (1, 1);
        // Seeds 1 and 2 give the same two input blocks as the VST2 run in checkProcessing.
        for (unsigned seed : { 1u, 2u })
        {
            Buffers<Sample> buffers (2, seed);
            changes.clear();
            // The change is queued only for the first block, at offset 0; the second block's queue
            // is empty, so the value must persist.
            if (seed == 1)
                changes.add (id, 0, value);
            AudioBusBuffers in {}, out {};
            in.numChannels = out.numChannels = 2;
            if constexpr (sizeof (Sample) == 8)
            {
                in.channelBuffers64 = buffers.inPointers.data();
                out.channelBuffers64 = buffers.outPointers.data();
            }
            else
            {
                in.channelBuffers32 = buffers.inPointers.data();
                out.channelBuffers32 = buffers.outPointers.data();
            }
            ProcessData data;
            data.symbolicSampleSize = setup.symbolicSampleSize;
            data.numSamples = blockSize;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &in;
            data.outputs = &out;
            data.inputParameterChanges = &changes;
            processor->process (data);
            // Each block appends its two output channels, giving four channel vectors in the same
            // order as the VST2 run.
            result.insert (result.end(), buffers.out.begin(), buffers.out.end());
        }
        processor->setProcessing (false);
        component->setActive (false);
        component->terminate();
        break;
    }
    return result;
}

/** Blocks with the first parameter changed, which both plug-ins checked here name 0 under VST3:
    a gain in the fixture, the first slot's input level in Velto. */
template <typename Sample>
void checkProcessing (Vst2Host& host, const std::string& bundle)
{
    const char* precision = sizeof (Sample) == 8 ? "64" : "32";
    constexpr int index = 0;
    AEffect* effect = host.open();
    resume (host, effect, sizeof (Sample) == 8);
    // Set before the first block, matching the change at offset 0 in the VST3 run.
    effect->setParameter (effect, index, 0.3f);
    std::vector<std::vector<Sample>> output;
    for (unsigned seed : { 1u, 2u })
    {
        Buffers<Sample> buffers (2, seed);
        run (effect, buffers);
        output.insert (output.end(), buffers.out.begin(), buffers.out.end());
    }
    host.close (effect);
    // The VST3 path gets the value the VST2 store holds, a float.
    const auto expected = vst3Output<Sample> (bundle, ParamID (index), double (0.3f));
    // Two silent outputs would prove nothing.
    const bool sounds = std::any_of (output.begin(), output.end(), [] (const std::vector<Sample>& channel) {
        return std::any_of (channel.begin(), channel.end(), [] (Sample sample) { return sample != 0; });
    });
    // Vector equality compares channel count and every sample exactly, so any rounding difference
    // between the paths fails.
    report (sounds && expected == output, std::string (precision) + "-bit blocks equal the VST3 path bit for bit, and sound");
}

void checkChunks (Vst2Host& host)
{
    AEffect* effect = host.open();
    const int bypassIndex = parameterNamed (host, effect, "Bypass");
    resume (host, effect, false);
    // A block is run after each bypass change, before the chunk is taken and before it is
    // restored.
    effect->setParameter (effect, bypassIndex, 1.0f);
    Buffers<float> buffers (2, 3);
    run (effect, buffers);
    const std::vector<char> saved = chunkOf (host, effect);
    effect->setParameter (effect, bypassIndex, 0.0f);
    run (effect, buffers);
    // effSetChunk takes the size in value and the bytes in ptr; 1 means it was accepted.
    const bool restored = host.call (effect, effSetChunk, 0, VstIntPtr (saved.size()), const_cast<char*> (saved.data())) == 1;
    // Bypass was set back to 0 before the restore, so reading 1 proves the chunk restored it.
    report (!saved.empty() && restored && chunkOf (host, effect) == saved && effect->getParameter (effect, bypassIndex) == 1.0f,
            "a chunk round trip is identical and restores bypass");

    // Five inputs must each answer 0: all 0xA5 at the saved length, the first half of the saved
    // chunk, a zero size, a negative size, and a null pointer with a size.
    std::vector<char> hostile (saved.size(), char (0xA5));
    std::vector<char> cut (saved.begin(), saved.begin() + std::ptrdiff_t (saved.size() / 2));
    bool refused = host.call (effect, effSetChunk, 0, VstIntPtr (hostile.size()), hostile.data()) == 0;
    refused = refused && host.call (effect, effSetChunk, 0, VstIntPtr (cut.size()), cut.data()) == 0;
    refused = refused && host.call (effect, effSetChunk, 0, 0, hostile.data()) == 0;
    refused = refused && host.call (effect, effSetChunk, 0, -5, hostile.data()) == 0;
    refused = refused && host.call (effect, effSetChunk, 0, 13, nullptr) == 0;
    // After the refusals the state must still equal the saved chunk.
    report (refused && chunkOf (host, effect) == saved && effect->getParameter (effect, bypassIndex) == 1.0f,
            "hostile chunks are refused and change nothing");
    host.close (effect);
}

void checkThreads (Vst2Host& host)
{
    AEffect* effect = host.open();
    const int bypassIndex = parameterNamed (host, effect, "Bypass");
    resume (host, effect, false);
    Buffers<float> buffers (2, 4);
    std::thread automation ([&] {
        // 201 writes alternate 1, 0, 1 and so on; i = 200 gives 201 % 2 = 1, so the last value
        // written is bypass on.
        for (int i = 0; i <= 200; ++i)
            effect->setParameter (effect, bypassIndex, float ((i + 1) % 2));
    });
    for (int i = 0; i < 50; ++i)
        run (effect, buffers);
    automation.join();
    // This block runs after join, so it must hear bypass on: output equal to input, sample for
    // sample.
    run (effect, buffers);
    report (bypassIndex >= 0 && buffers.out == buffers.in, "setParameter from a second thread is heard in the next block");
    host.close (effect);
}

void checkLifecycle (Vst2Host& host)
{
    bool opened = true;
    for (int i = 0; i < 100; ++i)
    {
        AEffect* effect = host.open();
        opened = opened && effect != nullptr;
        if (effect == nullptr)
            break;
        // Odd cycles resume in double precision and even ones in single.
        resume (host, effect, i % 2 == 1);
        host.close (effect);
    }
    // The header reads false from ModuleExit as no module initialisation left, so 100 balanced
    // cycles must give false.
    report (opened && !host.exitModule(), "100 open and close cycles bring the module count back to 0");
}

int childCount (Display* display, Window parent)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree allocates the children list, which must be freed with XFree; only the count is
    // kept.
    XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
    if (children != nullptr)
        XFree (children);
    return int (count);
}

void idleFor (Vst2Host& host, AEffect* effect, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        // Idles 5 ms apart give the editor time to create and draw its window before the caller
        // inspects it.
        host.call (effect, effEditIdle);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void checkEditor (Vst2Host& host, unsigned long colour)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return report (false, "an X display for the editor checks (DISPLAY)");
    AEffect* effect = host.open();
    const int bypassIndex = parameterNamed (host, effect, "Bypass");
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the effect's ERect; right and bottom are used as width
    // and height.
    const bool sized = host.call (effect, effEditGetRect, 0, 0, &rect) == 1 && rect != nullptr && rect->right > 0 && rect->bottom > 0;
    report (sized, "effEditGetRect gives the editor's size");
    // A 100 x 100 parent is used if no size came back, so the other editor checks still run.
    const int width = sized ? rect->right : 100, height = sized ? rect->bottom : 100;
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, unsigned (width), unsigned (height), 0, 0, 0);
    XMapWindow (display, parent);
    // XSync makes sure the parent exists on the server before its ID goes to the effect.
    XSync (display, False);
    // The X window ID is passed in the ptr argument.
    const bool opened = host.call (effect, effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1;
    idleFor (host, effect, 300);
    XSync (display, False);
    Window child = 0;
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
        // Exactly one child is expected; none or several leave child at 0 and fail the mapped
        // check.
        if (count == 1)
            child = children[0];
        if (children != nullptr)
            XFree (children);
    }
    XWindowAttributes attributes {};
    const bool mapped = child != 0 && XGetWindowAttributes (display, child, &attributes) && attributes.map_state == IsViewable;
    report (opened && mapped, "effEditOpen gives a mapped child window");
    if (mapped)
    {
        XImage* image = XGetImage (display, child, 0, 0, unsigned (attributes.width), unsigned (attributes.height), AllPlanes, ZPixmap);
        int matching = 0;
        for (int y = 0; image != nullptr && y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                matching += (XGetPixel (image, x, y) & 0xFFFFFF) == colour ? 1 : 0;
        if (image != nullptr)
            XDestroyImage (image);
        // At least 95% of pixels must match; a 400 x 300 editor needs 114000.
        report (matching >= attributes.width * attributes.height * 95 / 100, "the editor's pixels match its rendering");

        // A click in the editor is a user edit: the host is told and the next block hears it.
        resume (host, effect, false);
        Vst2Host::takeCalls();
        XEvent click {};
        click.xbutton.type = ButtonPress;
        click.xbutton.display = display;
        click.xbutton.window = child;
        click.xbutton.button = Button1;
        click.xbutton.x = click.xbutton.y = 10;
        // A single synthetic press goes straight to the child at (10, 10), with no release.
        XSendEvent (display, child, False, ButtonPressMask, &click);
        XFlush (display);
        // Idling gives the editor the chance to handle the press and call back.
        idleFor (host, effect, 200);
        bool automated = false;
        for (const Vst2Host::Call& call : Vst2Host::takeCalls())
            automated = automated || (call.opcode == audioMasterAutomate && call.index == bypassIndex && call.value == 1.0f);
        Buffers<float> buffers (2, 5);
        run (effect, buffers);
        report (automated && buffers.out == buffers.in, "an edit in the editor reaches the host's automate callback and the audio");
    }
    // After effEditClose the parent must have no children left.
    host.call (effect, effEditClose);
    XSync (display, False);
    report (childCount (display, parent) == 0, "effEditClose removes the view");
    host.close (effect);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
}

int main (int argc, char** argv)
{
    // Needs the check verb, bundle, unique ID and parameter count; a fifth argument turns on the
    // editor checks.
    if (argc < 5 || std::strcmp (argv[1], "check") != 0)
    {
        std::fprintf (stderr, "usage: velto-vst2-host check <bundle> <unique id> <parameter count> [editor colour]\n");
        return 2;
    }
    const std::string bundle = argv[2];
    const char* id = argv[3];
    // The unique ID must be exactly four characters, which CCONST packs into one int32 in order.
    if (std::strlen (id) != 4)
        return 2;
    const auto uniqueId = int32_t (CCONST (id[0], id[1], id[2], id[3]));
    // Loaded as a VST2 host finds it installed: through a link outside the bundle.
    Vst2Host host;
    const std::string error = host.loadThroughLink (PluginModule::binaryPath (bundle));
    if (!error.empty())
    {
        // Every check needs the library, so a load failure prints one FAIL and stops.
        report (false, error);
        return 1;
    }
    // checkEntry runs before any effect has been opened, so its exitModule check sees only the
    // refused entries.
    checkEntry (host);
    checkRecord (host, uniqueId, std::atoi (argv[4]), argc > 5);
    checkNames (host);
    checkTexts (host);
    checkTail (host);
    checkAutomationNotices (host);
    checkProcessing<float> (host, bundle);
    checkProcessing<double> (host, bundle);
    checkChunks (host);
    checkThreads (host);
    checkLifecycle (host);
    // strtoul with base 16 reads the colour as hex, with or without a 0x prefix.
    if (argc > 5)
        checkEditor (host, std::strtoul (argv[5], nullptr, 16));
    return failures == 0 ? 0 : 1;
}
