/*
 * Renders a WAV file offline through the first audio effect class of a VST3 bundle and prints the
 * result. render opens the module, picks the processor class and reads the input. In one scope it
 * then creates the instance, sets a mono or stereo layout on one input and one output bus,
 * optionally loads saved state, prepares processing and feeds the file through in fixed-size
 * blocks that point straight into the channel buffers. Each step after creation sets one problem
 * string that skips the later steps. The instance is stopped either way, and only on success is
 * the output written and its levels and speed printed.
 */
#include "Renderer.h"

#include "PluginInstance.h"
#include "PluginModule.h"
#include "SampleBlock.h"
#include "dsp/audiofile/AudioFile.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Prints the message on stderr with the tool's prefix and gives 1, so callers can return it as the
// process's failure code.
int fail (const std::string& message)
{
    std::fprintf (stderr, "velto-vst3-host: %s\n", message.c_str());
    return 1;
}

// Copies the class ID of the first factory class whose category is the audio effect category into
// cid. Classes whose info cannot be read are skipped. When nothing matches, or the factory is
// empty, it returns false and leaves cid untouched.
bool processorClass (IPluginFactory* factory, TUID cid)
{
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (cid, info.cid, sizeof (TUID));
            return true;
        }
    }
    return false;
}
}

// Reads the whole file into memory and hands it to the component's setState, then has the instance
// pass the state on to its controller. Returns an empty string on success, or else a message
// naming the step that failed. When the component refuses, the controller is never touched.
std::string Renderer::loadState (PluginInstance& instance, const char* path)
{
    std::ifstream file (path, std::ios::binary);
    if (!file)
        return std::string ("cannot read the state file ") + path;
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    MemoryStream stream;
    int32 written = 0;
    stream.write (bytes.data(), int32 (bytes.size()), &written);
    // The write leaves the position at the end, so the stream is rewound; otherwise setState would
    // start reading at the end.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    if (instance.component->setState (&stream) != kResultOk)
        return "the plug-in refused the state";
    return instance.syncControllerState() == kResultOk ? std::string() : "the controller refused the state";
}

namespace
{
// Gives the level relative to a full scale of 1.0: 0.5 gives about -6.0, and 0.0 gives negative
// infinity, which printf shows as -inf.
double decibels (double level)
{
    return level > 0.0 ? 20.0 * std::log10 (level) : -INFINITY;
}

// For each channel the peak is the largest absolute sample and the RMS is the square root of the
// mean square. For example, a channel holding only 0.5 and -0.5 has peak 0.5 and RMS 0.5, both
// about -6.0 dBFS.
void printLevels (AudioFile& out)
{
    for (uint16_t c = 0; c < out.channelCount(); ++c)
    {
        const float* samples = out.channelData (c, false);
        double peak = 0.0, sum = 0.0;
        for (uint32_t i = 0; i < out.frameCount(); ++i)
        {
            peak = std::max (peak, double (std::fabs (samples[i])));
            sum += double (samples[i]) * samples[i];
        }
        // An empty file would divide by zero here, so its RMS is taken as 0, which prints as -inf
        // dBFS.
        const double rms = out.frameCount() > 0 ? std::sqrt (sum / out.frameCount()) : 0.0;
        std::printf ("Output channel %u: peak %.4f (%.1f dBFS), RMS %.4f (%.1f dBFS)\n", unsigned (c + 1), peak,
                     decibels (peak), rms, decibels (rms));
    }
}

// Compares the wall time spent inside process() with the length of the audio. For example, 48000
// frames at 48000 Hz processed in 0.01 s give about 208.3 ns per frame, a real-time factor of
// 0.0100 and 100 times faster than real time. Nothing is printed for empty audio or a zero time.
void printSpeed (double seconds, uint32_t frames, double rate, int32 blockFrames)
{
    if (frames == 0 || seconds <= 0.0)
        return;
    const double audioSeconds = frames / rate;
    std::printf ("Processing at block %d: %.1f ns per sample frame, real-time factor %.4f (%.0f times faster than real time)\n",
                 int (blockFrames), seconds * 1.0e9 / frames, seconds / audioSeconds, audioSeconds / seconds);
}
}

int Renderer::render (const char* bundle, const char* input, const char* output, const char* stateFile, int blockFrames)
{
    PluginModule module;
    const std::string error = module.open (bundle);
    if (!error.empty())
        return fail (error);
    TUID cid;
    if (!processorClass (module.factory(), cid))
        return fail ("the bundle has no audio module class");

    AudioFile in;
    if (in.read (input, 0, 0, false) != AudioFile::ok)
        return fail (std::string ("cannot read the WAV file ") + input);
    const uint16_t channels = in.channelCount();
    // The speaker arrangement and the two-entry pointer arrays below allow at most two channels.
    if (channels != 1 && channels != 2)
        return fail ("only mono and stereo files can be rendered");

    // The SDK's host application is not reference counted: it lives as long as the instance.
    HostApplication host;
    // Stays 0 unless a problem is reported inside the scope below.
    int result = 0;
    {
        // The instance is destroyed at the end of this scope, before host, which it was given.
        PluginInstance instance (module.factory(), cid, &host);
        std::string problem = instance.create();
        SpeakerArrangement arrangement = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        // The output bus gets the same layout as the input. setBusArrangements takes pointers to
        // arrays, so both layouts are held in variables.
        SpeakerArrangement outArrangement = arrangement;
        if (problem.empty() && instance.processor->setBusArrangements (&arrangement, 1, &outArrangement, 1) != kResultOk)
            problem = "the plug-in refused the file's channel layout";
        if (problem.empty() && stateFile != nullptr)
            problem = loadState (instance, stateFile);
        // Processing is set up for 32-bit float samples at the input's own sample rate, with
        // blockFrames per block.
        if (problem.empty() && instance.prepare (kSample32, double (in.sampleRate()), blockFrames) != kResultOk)
            problem = "the plug-in refused the processing setup";
        AudioFile out;
        // The output matches the input's frame count, channels, rate and channel mask, as 32-bit
        // samples, so every block can write in place at the same offset.
        if (problem.empty() && out.allocate (in.frameCount(), channels, 32, in.sampleRate(), in.channelMask()) != AudioFile::ok)
            problem = "no memory for the output";
        std::chrono::steady_clock::duration processing {};
        // One pass per block, and the first refused block ends the loop. For example, 1000 frames
        // at block size 512 give one block of 512 frames and one of 488.
        for (uint32_t start = 0; problem.empty() && start < in.frameCount(); start += uint32_t (blockFrames))
        {
            // The last block holds only the frames that remain.
            const int32 frames = int32 (std::min<uint32_t> (uint32_t (blockFrames), in.frameCount() - start));
            float* inPointers[2] = {};
            float* outPointers[2] = {};
            for (uint16_t c = 0; c < channels; ++c)
            {
                // Offsetting by start lets the plug-in read and write directly in the two files'
                // channel buffers, so nothing is copied.
                inPointers[c] = in.channelData (c, false) + start;
                outPointers[c] = out.channelData (c, false) + start;
            }
            SampleBlock block (inPointers, outPointers, channels, frames, kOffline);
            // Only the process() call is timed, so allocation and file access stay out of the
            // speed figures.
            const auto started = std::chrono::steady_clock::now();
            if (instance.processor->process (block.data) != kResultOk)
                problem = "the plug-in refused a block";
            processing += std::chrono::steady_clock::now() - started;
        }
        // Processing is stopped after a failure as well as on success, and before anything is
        // written or printed.
        instance.stop();
        if (problem.empty() && out.writeWav (output) != AudioFile::ok)
            problem = std::string ("cannot write ") + output;
        if (!problem.empty())
            result = fail (problem);
        else
        {
            printLevels (out);
            printSpeed (std::chrono::duration<double> (processing).count(), in.frameCount(), double (in.sampleRate()), blockFrames);
        }
    }
    return result;
}
