#pragma once

#include "PluginInstance.h"
#include "platform/vst3/VST3ParameterChanges.h"

#include <vector>

/** Runs blocks through an instance's processor, out of place, with the buses the component
    reports: fills the inputs with a known signal, keeps a copy to prove them untouched, and feeds
    the component handler's pending edits into the block's parameter changes. */
class BlockRunner
{
public:
    /** Buffers for the instance's current buses, sample size and maximum block. */
    explicit BlockRunner (PluginInstance& instance);

    /** Processes one block; silenceFlags marks input channels silent (and zeroes them). */
    Steinberg::tresult run (Steinberg::int32 frames, Steinberg::uint64 silenceFlags = 0);
    /** Processes one block of zeros not marked silent, as a host that runs a tail does. */
    Steinberg::tresult runZeros (Steinberg::int32 frames);

    /** The changes the next run() hands over, after the handler's edits. */
    VST3ParameterChanges& changes() { return parameterChanges; }

    bool outputsFinite() const;
    bool outputsSilent() const;
    bool inputsUntouched() const;
    /** Every output sample equals the input sample of the same channel. */
    bool outputsEqualInputs() const;
    /** The output samples of the last block, channel after channel. */
    std::vector<double> outputs() const;
    /** Edits taken from the component handler into the last block. */
    int fedEdits() const { return fed; }

    int inputChannels() const { return int (inputs.empty() ? 0 : inputs[0].size()); }

private:
    struct Bus
    {
        std::vector<std::vector<double>> storage;
        std::vector<void*> pointers;
        size_t size() const { return storage.size(); }
    };

    PluginInstance& instance;
    Steinberg::int32 sampleSize;
    Steinberg::int32 frames = 0;
    std::vector<Bus> inputs;
    std::vector<Bus> outputBuses;
    std::vector<std::vector<double>> inputCopy;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
    // A queue per parameter and a few more, with a point per sample of the blocks automated.
    static constexpr int pointsPerQueue = 1025;
    VST3ParameterChanges parameterChanges;
    unsigned phase = 0;
    int fed = 0;
    bool zeros = false;

    static std::vector<Bus> makeBuses (Steinberg::Vst::IComponent* component, Steinberg::Vst::BusDirection direction,
                                       Steinberg::int32 maxFrames);
    double sampleAt (const Bus& bus, size_t channel, Steinberg::int32 index) const;
    void fillInputs (Steinberg::uint64 silenceFlags);
};
