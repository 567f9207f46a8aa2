/*
 * Drives one processor block at a time and then inspects what it wrote. The constructor builds
 * sample storage for each audio bus the component reports and wraps it in AudioBusBuffers whose
 * channel pointers aim into that storage, so that storage must stay in place for the runner's
 * life. run() fills the inputs with a sine that continues from block to block, clears the outputs,
 * moves the handler's pending edits into the parameter changes, calls process and then empties the
 * changes. The checks read the last block's samples as double or float, depending on the sample
 * size read at construction.
 */
#include "BlockRunner.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

BlockRunner::BlockRunner (PluginInstance& owner)
    : instance (owner), sampleSize (owner.sampleSize()),
      parameterChanges (owner.controller->getParameterCount() + 4, pointsPerQueue)
{
    inputs = makeBuses (instance.component, kInput, instance.maxFrames());
    outputBuses = makeBuses (instance.component, kOutput, instance.maxFrames());
    // The buffer structs hold raw pointers into each Bus's pointer array, so they are built only
    // after both bus vectors are complete.
    for (auto [buses, buffers] : { std::pair { &inputs, &inputBuffers }, std::pair { &outputBuses, &outputBuffers } })
        for (Bus& bus : *buses)
        {
            AudioBusBuffers buffer;
            buffer.numChannels = int32 (bus.size());
            // One pointer array serves both sample sizes, because channelBuffers32 and
            // channelBuffers64 share storage in the SDK's AudioBusBuffers.
            buffer.channelBuffers32 = reinterpret_cast<Sample32**> (bus.pointers.data());
            buffers->push_back (buffer);
        }
}

std::vector<BlockRunner::Bus> BlockRunner::makeBuses (IComponent* component, BusDirection direction, int32 maxFrames)
{
    // A negative bus count gives no buses. A bus whose info fails or whose channel count is
    // negative keeps its slot with zero channels, so indices still match the component's bus
    // indices.
    std::vector<Bus> buses (size_t (std::max (0, component->getBusCount (kAudio, direction))));
    for (size_t b = 0; b < buses.size(); ++b)
    {
        BusInfo info {};
        if (component->getBusInfo (kAudio, direction, int32 (b), info) != kResultOk || info.channelCount < 0)
            continue;
        // Storage wide enough for 64-bit samples; 32-bit blocks use its first half.
        buses[b].storage.assign (size_t (info.channelCount), std::vector<double> (size_t (maxFrames) + 1));
        // The pointers are taken after the channel vectors are sized, and nothing resizes them
        // later, so the pointers stay valid.
        for (auto& channel : buses[b].storage)
            buses[b].pointers.push_back (channel.data());
    }
    return buses;
}

void BlockRunner::fillInputs (uint64 silenceFlags)
{
    inputCopy.clear();
    for (size_t b = 0; b < inputs.size(); ++b)
        for (size_t c = 0; c < inputs[b].size(); ++c)
        {
            // Only the first input bus honours silenceFlags, with bit c marking channel c.
            // runZeros zeroes every channel without setting any flag.
            const bool silent = zeros || (b == 0 && (silenceFlags >> c & 1) != 0);
            std::vector<double>& channel = inputs[b].storage[c];
            for (int32 i = 0; i < frames; ++i)
            {
                // Each channel gets its own frequency through the c + 1 factor. For example,
                // channel 1 at phase 100, frame 0 gives 0.5 * sin(0.01 * 100 * 2) = 0.5 * sin(2),
                // about 0.455.
                const double value = silent ? 0.0 : 0.5 * std::sin (0.01 * double (phase + unsigned (i)) * double (c + 1));
                if (sampleSize == kSample64)
                    channel[size_t (i)] = value;
                else
                    reinterpret_cast<float*> (channel.data())[i] = float (value);
            }
            // The whole channel is copied, unused tail included, so inputsUntouched sees a write
            // anywhere in it.
            inputCopy.push_back (channel);
        }
    // The phase advances on silent blocks too, so the signal resumes where it would have been.
    phase += unsigned (frames);
}

tresult BlockRunner::run (int32 blockFrames, uint64 silenceFlags)
{
    frames = blockFrames;
    fillInputs (silenceFlags);
    // The full storage is cleared, so any frame the plug-in leaves unwritten reads as 0.
    for (size_t b = 0; b < outputBuses.size(); ++b)
        for (auto& channel : outputBuses[b].storage)
            std::fill (channel.begin(), channel.end(), 0.0);
    if (!inputBuffers.empty())
        inputBuffers[0].silenceFlags = silenceFlags;
    for (auto& buffers : outputBuffers)
        buffers.silenceFlags = 0;
    // The handler's pending edits enter this block at offset 0. fed keeps how many were taken, for
    // fedEdits().
    fed = instance.handler.feed (parameterChanges);

    ProcessData data {};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = int32 (inputBuffers.size());
    data.numOutputs = int32 (outputBuffers.size());
    data.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
    data.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
    data.inputParameterChanges = &parameterChanges;
    const tresult result = instance.processor->process (data);
    // The changes are cleared after process, so an edit is handed over in one block only.
    parameterChanges.clear();
    return result;
}

tresult BlockRunner::runZeros (int32 blockFrames)
{
    // fillInputs reads this flag. It is reset afterwards so the next run() gets the signal again.
    zeros = true;
    const tresult result = run (blockFrames);
    zeros = false;
    return result;
}

double BlockRunner::sampleAt (const Bus& bus, size_t channel, int32 index) const
{
    const std::vector<double>& samples = bus.storage[channel];
    // index must be below frames, which must not exceed the maximum block the storage was sized
    // for.
    return sampleSize == kSample64 ? samples[size_t (index)] : double (reinterpret_cast<const float*> (samples.data())[index]);
}

bool BlockRunner::outputsFinite() const
{
    for (const Bus& bus : outputBuses)
        for (size_t c = 0; c < bus.size(); ++c)
            for (int32 i = 0; i < frames; ++i)
                if (!std::isfinite (sampleAt (bus, c, i)))
                    return false;
    return true;
}

bool BlockRunner::outputsSilent() const
{
    for (const Bus& bus : outputBuses)
        for (size_t c = 0; c < bus.size(); ++c)
            for (int32 i = 0; i < frames; ++i)
                if (sampleAt (bus, c, i) != 0.0)
                    return false;
    return true;
}

bool BlockRunner::inputsUntouched() const
{
    size_t copy = 0;
    // Before any run there is nothing to compare.
    if (inputCopy.empty())
        return true;
    for (const Bus& bus : inputs)
        for (size_t c = 0; c < bus.size(); ++c)
            if (bus.storage[c] != inputCopy[copy++])
                return false;
    return true;
}

bool BlockRunner::outputsEqualInputs() const
{
    // Only the first bus of each side is compared. Differing channel counts count as unequal.
    if (inputs.empty() || outputBuses.empty() || inputs[0].size() != outputBuses[0].size())
        return false;
    for (size_t c = 0; c < inputs[0].size(); ++c)
        for (int32 i = 0; i < frames; ++i)
            if (sampleAt (inputs[0], c, i) != sampleAt (outputBuses[0], c, i))
                return false;
    return true;
}

std::vector<double> BlockRunner::outputs() const
{
    std::vector<double> samples;
    for (const Bus& bus : outputBuses)
        for (size_t c = 0; c < bus.size(); ++c)
            for (int32 i = 0; i < frames; ++i)
                samples.push_back (sampleAt (bus, c, i));
    return samples;
}
