/*
 * Turns each audio block into a call of one routine, chosen by a two-byte entry table packed into
 * the atomic entryWord. The low byte picks the block routine: the routed operation of routing mode
 * 0 to 4, a bypass copy, or zeros. The next byte picks what the per-mode entries run: kernels, a
 * copy, zeros, or kernels with zeroed output while warming up. The state and mode setters rebuild
 * or patch that word, and runBlock adopts it once into blockEntries, so every routed operation and
 * per-mode entry it reaches reads the same table. ProcessorOperations lets one template serve
 * float and double samples.
 */
#include "framework/processor/AudioProcessor.h"

#include "framework/processor/ChannelRoutines.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Block entries 0 .. 4 are the routed dispatch of that routing mode.
constexpr std::uint8_t blockSilence = 5;
// blockBypass sends runBlock to a plain channel copy; blockSilence, like any other unknown value,
// reaches runBlock's default and zeroes every output.
constexpr std::uint8_t blockBypass = 6;

// The per-mode values go in the high byte; runModeEntry treats modesSilence and any unknown value
// alike, zeroing the outputs.
constexpr std::uint8_t modesSilence = 0;
constexpr std::uint8_t modesBypass = 1;
constexpr std::uint8_t modesKernels = 2;
constexpr std::uint8_t modesWarmUp = 3;

// Where each half of the table sits in the published word.
constexpr int blockShift = 0;
// Bits 0-7 hold the block entry and bits 8-15 the per-mode entry, so { routingStereo, modesKernels
// } is published as 0x0203.
constexpr int modesShift = 8;

// At 44100 Hz this gives 44100 * 250 / 1000 = 11025 frames.
constexpr float defaultWarmUpMilliseconds = 250.0f;

std::uint8_t blockEntryForMode (int mode)
{
    // Modes 0 .. 4 double as their own block values; anything else, such as 7 or -1, becomes
    // blockSilence.
    return mode >= AudioProcessor::routingMono && mode <= AudioProcessor::routingDualMono
               ? static_cast<std::uint8_t> (mode)
               : blockSilence;
}

// Frame counts from durations round up and stay representable, whatever rate a host sends.
int framesRoundedUp (double frames)
{
    // The condition is a negated comparison so that NaN gives 0 frames, just as 0 and negatives
    // do.
    if (! (frames > 0.0))
        return 0;
    // Large values stop at INT_MAX instead of being converted out of int's range; all others round
    // up, so 11025.2 frames become 11026.
    return frames >= static_cast<double> (INT_MAX) ? INT_MAX : static_cast<int> (std::ceil (frames));
}
}

/** The routed operations and kernels of one sample type, so that one template serves both. */
template <typename Sample>
struct ProcessorOperations;

// Each member names a virtual function, so a call through it reaches a subclass's override.
template <>
struct ProcessorOperations<float>
{
    static constexpr auto routedMono = &AudioProcessor::processRoutedMono;
    static constexpr auto routedMonoToStereo = &AudioProcessor::processRoutedMonoToStereo;
    static constexpr auto routedMonoToStereoAlternate = &AudioProcessor::processRoutedMonoToStereoAlternate;
    static constexpr auto routedStereo = &AudioProcessor::processRoutedStereo;
    static constexpr auto routedDualMono = &AudioProcessor::processRoutedDualMono;
    static constexpr auto mono = &AudioProcessor::processMono;
    static constexpr auto monoToStereo = &AudioProcessor::processMonoToStereo;
    static constexpr auto monoToStereoAlternate = &AudioProcessor::processMonoToStereoAlternate;
    static constexpr auto stereo = &AudioProcessor::processStereo;
    static constexpr auto dualMono = &AudioProcessor::processDualMono;
};

template <>
struct ProcessorOperations<double>
{
    static constexpr auto routedMono = &AudioProcessor::processRoutedMonoDouble;
    static constexpr auto routedMonoToStereo = &AudioProcessor::processRoutedMonoToStereoDouble;
    static constexpr auto routedMonoToStereoAlternate = &AudioProcessor::processRoutedMonoToStereoAlternateDouble;
    static constexpr auto routedStereo = &AudioProcessor::processRoutedStereoDouble;
    static constexpr auto routedDualMono = &AudioProcessor::processRoutedDualMonoDouble;
    static constexpr auto mono = &AudioProcessor::processMonoDouble;
    static constexpr auto monoToStereo = &AudioProcessor::processMonoToStereoDouble;
    static constexpr auto monoToStereoAlternate = &AudioProcessor::processMonoToStereoAlternateDouble;
    static constexpr auto stereo = &AudioProcessor::processStereoDouble;
    static constexpr auto dualMono = &AudioProcessor::processDualMonoDouble;
};

/** The channels one routing mode works on; a bypass copies input min(i, inputs − 1) to output i. */
template <typename Sample>
struct AudioProcessor::ModeChannels
{
    const Sample* inputs[2];
    Sample* outputs[2];
    int inputCount;
    int outputCount;
};

//==============================================================================
AudioProcessor::AudioProcessor (int numInputs, int numOutputs, float rate)
    : sampleRate (rate),
      inputCount (numInputs),
      outputCount (numOutputs),
      warmUpLength (framesRoundedUp (static_cast<double> (rate) * defaultWarmUpMilliseconds / 1000.0)),
      reciprocalRate (1.0f / rate)
{
    // Publishes the table for the initial active state and mode 0. Because this runs during
    // construction, its routingModeChanged call reaches AudioProcessor's own empty hook, not a
    // subclass's.
    rebuildEntries();
}

//==============================================================================
void AudioProcessor::setSampleRate (float rate)
{
    // A rate of 0, a negative or a non-finite one would turn the warm-up length and every
    // duration derived from the rate into nonsense that no later rate could repair.
    if (! (rate > 0.0f) || ! std::isfinite (rate))
        return;

    // The warm-up keeps its duration; this happens even when the check below refuses the rate.
    const double milliseconds = static_cast<double> (getWarmUpLength()) * 1000.0 * static_cast<double> (reciprocalRate);
    // The old frame count is turned back into milliseconds with the old reciprocal, then into
    // frames at the new rate: 11025 frames at 44100 Hz are 250 ms, which becomes roughly 12000
    // frames at 48000 Hz.
    warmUpLength.store (framesRoundedUp (static_cast<double> (rate) * milliseconds / 1000.0), std::memory_order_relaxed);
    // This must follow the line above, which still needs the old reciprocal.
    reciprocalRate = 1.0f / rate;

    const float oldRate = getSampleRate();
    // The old rate is read before the store so that sampleRateChangedFrom can be given it; an
    // equal rate or a refused check skips the store and both hooks.
    if (rate == oldRate || ! checkSampleRate (rate).success)
        return;

    sampleRate.store (rate, std::memory_order_relaxed);
    // sampleRateChanged runs first, then sampleRateChangedFrom with the old and new rates.
    sampleRateChanged (rate);
    sampleRateChangedFrom (oldRate, rate);
}

void AudioProcessor::setBlockSize (int frames)
{
    const int oldFrames = getBlockSize();
    // The base checkBlockSize accepts every size, 0 and negatives included, so only a subclass's
    // check filters here; the hooks run in the same order as for the rate.
    if (frames == oldFrames || ! checkBlockSize (frames).success)
        return;

    blockSize.store (frames, std::memory_order_relaxed);
    blockSizeChanged (frames);
    blockSizeChangedFrom (oldFrames, frames);
}

void AudioProcessor::reset() { resetState(); }
void AudioProcessor::reservedOperation() { reservedHook(); }
// The base checks accept every value; overriding them is the only way to refuse a rate or block
// size.
Result AudioProcessor::checkSampleRate (float) { return Result::ok; }
Result AudioProcessor::checkBlockSize (int) { return Result::ok; }
void AudioProcessor::sampleRateChanged (float) {}
void AudioProcessor::sampleRateChangedFrom (float, float) {}
void AudioProcessor::blockSizeChanged (int) {}
void AudioProcessor::blockSizeChangedFrom (int, int) {}
void AudioProcessor::resetState() {}
void AudioProcessor::reservedHook() {}
void AudioProcessor::overrideStateChanged (int) {}
void AudioProcessor::processingStateChanged (int) {}
void AudioProcessor::routingModeChanged (int) {}

//==============================================================================
void AudioProcessor::setProcessingState (int state)
{
    // An unchanged state returns early, with no rebuild and no hook.
    if (state == getProcessingState())
        return;

    processingState.store (state, std::memory_order_relaxed);
    // The table is rebuilt before the hook, so processingStateChanged already sees it. A rebuild
    // that publishes also replaces a warm-up's per-mode entry, which ends the warm-up.
    rebuildEntries();
    processingStateChanged (state);
}

void AudioProcessor::setOverrideState (int state)
{
    if (state == getOverrideState())
        return;

    // The override wins over the processing state while it is anything but active, so setting it
    // back to active hands control to the processing state.
    overrideState.store (state, std::memory_order_relaxed);
    rebuildEntries();
    overrideStateChanged (state);
}

void AudioProcessor::setRoutingMode (int mode)
{
    // The mode is stored even when inactive, so the next rebuild that reaches the active case uses
    // it.
    routingMode.store (mode, std::memory_order_relaxed);
    if (effectiveState() != stateActive)
        return;

    // The per-mode entries stay as they are (kernels, or a warm-up in progress).
    publishPart (blockShift, blockEntryForMode (mode));
    // This runs even when the mode equals the old one, but only on the active path.
    routingModeChanged (mode);
}

void AudioProcessor::startWarmUp (int state)
{
    // Only the override state is checked, so a warm-up may start while the processing state is
    // bypass or silence.
    if (getOverrideState() != stateActive)
        return;

    // The counter restarts for any state value; only 13 also switches the per-mode entry to
    // warm-up, leaving the block entry as it is.
    warmUpCounter.store (0, std::memory_order_relaxed);
    if (state == stateWarmUp)
        publishPart (modesShift, modesWarmUp);
}

void AudioProcessor::setWarmUpDuration (float milliseconds)
{
    // milliseconds / (reciprocal * 1000) equals milliseconds * rate / 1000, so 100 ms at 48000 Hz
    // give about 4800 frames. A running warm-up keeps its counter.
    warmUpLength.store (framesRoundedUp (static_cast<double> (milliseconds / (reciprocalRate * 1000.0f))),
                        std::memory_order_relaxed);
}

bool AudioProcessor::runsKernels() const
{
    // This reads through currentEntries, so inside a block on the audio thread it answers for the
    // adopted table.
    return currentEntries().modes == modesKernels;
}

int AudioProcessor::effectiveState() const
{
    const int state = getOverrideState();
    // Override bypass with processing active gives bypass; override active with processing silence
    // gives silence.
    return state != stateActive ? state : getProcessingState();
}

void AudioProcessor::rebuildEntries()
{
    switch (effectiveState())
    {
        case stateSilence:
            // Both halves are set, so any warm-up or routing entry left in the word is replaced.
            publish ({ blockSilence, modesSilence });
            break;
        case stateBypass:
            publish ({ blockBypass, modesBypass });
            break;
        case stateActive:
        {
            const int mode = getRoutingMode();
            // The active case always restores modesKernels, which is how a finished warm-up
            // returns to normal processing.
            publish ({ blockEntryForMode (mode), modesKernels });
            // This hook runs on every active rebuild, including one triggered by advanceWarmUp on
            // the audio thread.
            routingModeChanged (mode);
            break;
        }
        // Only states 10 to 12 publish; any other effective state, 13 included, leaves the word as
        // it is.
        default:
            break;
    }
}

void AudioProcessor::publish (Entries table)
{
    // The release store pairs with the acquire load in currentEntries.
    entryWord.store (static_cast<std::uint32_t> (table.block) << blockShift | static_cast<std::uint32_t> (table.modes) << modesShift,
                     std::memory_order_release);
}

void AudioProcessor::publishPart (int shift, std::uint8_t entry)
{
    // A warm-up ending on the audio thread may publish meanwhile: the other half is kept as it is.
    std::uint32_t word = entryWord.load (std::memory_order_relaxed);
    std::uint32_t changed;
    // On failure, compare_exchange_weak reloads word, so the next try keeps whatever the other
    // half has become; a weak exchange may also fail spuriously, hence the loop. For example,
    // 0x0203 with publishPart (blockShift, 4) becomes 0x0204.
    do
        changed = (word & ~(0xffu << shift)) | static_cast<std::uint32_t> (entry) << shift;
    while (! entryWord.compare_exchange_weak (word, changed, std::memory_order_release, std::memory_order_relaxed));
}

AudioProcessor::Entries AudioProcessor::currentEntries() const
{
    // Audio thread: inside a block the table adopted at its start holds; outside, the latest one.
    if (blockDepth > 0)
        return blockEntries;

    const std::uint32_t word = entryWord.load (std::memory_order_acquire);
    return { static_cast<std::uint8_t> (word >> blockShift), static_cast<std::uint8_t> (word >> modesShift) };
}

void AudioProcessor::advanceWarmUp (int frames)
{
    // fetch_add returns the count before the add, so frames is added again to get the total. With
    // a length of 11025 and 512-frame blocks, totals reach 10752 after 21 blocks and 11264 after
    // 22, so the 22nd block ends the warm-up.
    const int counted = warmUpCounter.fetch_add (frames, std::memory_order_relaxed) + frames;
    // The test is strictly greater, so a total equal to the length still warms up. The rebuild
    // publishes the new table, but the block in progress keeps its adopted warm-up entry.
    if (counted > getWarmUpLength())
        rebuildEntries();
}

//==============================================================================
template <typename Sample>
void AudioProcessor::runBlock (const Sample* const* inputs, Sample* const* outputs, int numInputs, int numOutputs, int frames)
{
    // The table is adopted once here. A nested runBlock adopts the same table again, because
    // currentEntries returns blockEntries while the depth is above 0.
    const Entries table = currentEntries();
    blockEntries = table;
    ++blockDepth;

    using Operations = ProcessorOperations<Sample>;
    // Mono-input routes read input monoIn; only routingMono writes output monoOut, while the
    // others write outputs 0 and 1. Stereo-shaped routes always use inputs 0 and 1.
    const int monoIn = monoInputIndex.load (std::memory_order_relaxed);
    const int monoOut = monoOutputIndex.load (std::memory_order_relaxed);
    switch (table.block)
    {
        // The routed operations are virtual: the base ones run the per-mode entries, while an
        // override takes the channels directly.
        case routingMono:
            (this->*Operations::routedMono) (inputs[monoIn], outputs[monoOut], frames);
            break;
        case routingMonoToStereo:
            (this->*Operations::routedMonoToStereo) (inputs[monoIn], outputs[0], outputs[1], frames);
            break;
        case routingMonoToStereoAlternate:
            (this->*Operations::routedMonoToStereoAlternate) (inputs[monoIn], outputs[0], outputs[1], frames);
            break;
        case routingStereo:
            (this->*Operations::routedStereo) (inputs[0], inputs[1], outputs[0], outputs[1], frames);
            break;
        case routingDualMono:
            (this->*Operations::routedDualMono) (inputs[0], inputs[1], outputs[0], outputs[1], frames);
            break;
        case blockBypass:
            ChannelRoutines::copyMatching (inputs, outputs, numInputs, numOutputs, frames);
            break;
        // This covers blockSilence and any unknown value.
        default:
            ChannelRoutines::zeroAll (outputs, numOutputs, frames);
            break;
    }

    --blockDepth;
}

template <typename Sample, typename Kernel>
void AudioProcessor::runModeEntry (const ModeChannels<Sample>& channels, int frames, Kernel&& kernel)
{
    // Outside runBlock, for example when a subclass routes its own blocks, this reads the latest
    // published word.
    switch (currentEntries().modes)
    {
        case modesKernels:
            kernel();
            break;
        case modesBypass:
            // Output i copies input min(i, inputCount - 1): a mono-to-stereo bypass copies the one
            // input to both outputs, and a stereo bypass copies 0 to 0 and 1 to 1.
            for (int output = 0; output < channels.outputCount; ++output)
                ChannelRoutines::copy (channels.inputs[std::min (output, channels.inputCount - 1)],
                                       channels.outputs[output], frames);
            break;
        case modesWarmUp:
            // The kernel runs so its state settles on real input; the zeroing after it discards
            // what it wrote, and only then are the frames counted.
            kernel();
            ChannelRoutines::zeroAll (channels.outputs, channels.outputCount, frames);
            advanceWarmUp (frames);
            break;
        default:
            ChannelRoutines::zeroAll (channels.outputs, channels.outputCount, frames);
            break;
    }
}

template <typename Sample>
void AudioProcessor::runMonoEntry (const Sample* input, Sample* output, int frames)
{
    // The lambda captures by reference and runs within this call; the counts of 1 and 1 keep the
    // bypass and zeroing loops off the nullptr slots.
    runModeEntry<Sample> ({ { input, nullptr }, { output, nullptr }, 1, 1 }, frames,
                          [&] { (this->*ProcessorOperations<Sample>::mono) (input, output, frames); });
}

template <typename Sample>
void AudioProcessor::runMonoToStereoEntry (const Sample* input, Sample* left, Sample* right, int frames)
{
    runModeEntry<Sample> ({ { input, nullptr }, { left, right }, 1, 2 }, frames,
                          [&] { (this->*ProcessorOperations<Sample>::monoToStereo) (input, left, right, frames); });
}

template <typename Sample>
void AudioProcessor::runMonoToStereoAlternateEntry (const Sample* input, Sample* left, Sample* right, int frames)
{
    runModeEntry<Sample> ({ { input, nullptr }, { left, right }, 1, 2 }, frames,
                          [&] { (this->*ProcessorOperations<Sample>::monoToStereoAlternate) (input, left, right, frames); });
}

template <typename Sample>
void AudioProcessor::runStereoEntry (const Sample* left, const Sample* right, Sample* outLeft, Sample* outRight, int frames)
{
    runModeEntry<Sample> ({ { left, right }, { outLeft, outRight }, 2, 2 }, frames,
                          [&] { (this->*ProcessorOperations<Sample>::stereo) (left, right, outLeft, outRight, frames); });
}

template <typename Sample>
void AudioProcessor::runDualMonoEntry (const Sample* left, const Sample* right, Sample* outLeft, Sample* outRight, int frames)
{
    runModeEntry<Sample> ({ { left, right }, { outLeft, outRight }, 2, 2 }, frames,
                          [&] { (this->*ProcessorOperations<Sample>::dualMono) (left, right, outLeft, outRight, frames); });
}

// The templates are defined only in this file, so each one is instantiated here for float and
// double for callers elsewhere.
template void AudioProcessor::runMonoEntry (const float*, float*, int);
template void AudioProcessor::runMonoEntry (const double*, double*, int);
template void AudioProcessor::runMonoToStereoEntry (const float*, float*, float*, int);
template void AudioProcessor::runMonoToStereoEntry (const double*, double*, double*, int);
template void AudioProcessor::runMonoToStereoAlternateEntry (const float*, float*, float*, int);
template void AudioProcessor::runMonoToStereoAlternateEntry (const double*, double*, double*, int);
template void AudioProcessor::runStereoEntry (const float*, const float*, float*, float*, int);
template void AudioProcessor::runStereoEntry (const double*, const double*, double*, double*, int);
template void AudioProcessor::runDualMonoEntry (const float*, const float*, float*, float*, int);
template void AudioProcessor::runDualMonoEntry (const double*, const double*, double*, double*, int);

//==============================================================================
void AudioProcessor::process (const float* const* inputs, float* const* outputs, int numInputs, int numOutputs, int frames)
{
    // process and processDouble share runBlock and differ only in sample type.
    runBlock (inputs, outputs, numInputs, numOutputs, frames);
}

void AudioProcessor::processDouble (const double* const* inputs, double* const* outputs, int numInputs, int numOutputs, int frames)
{
    runBlock (inputs, outputs, numInputs, numOutputs, frames);
}

void AudioProcessor::processRoutedMono (const float* input, float* output, int frames)
{
    // A subclass that overrides a routed operation replaces this call, and with it the state
    // handling of that route, unless it calls the entry itself.
    runMonoEntry (input, output, frames);
}

void AudioProcessor::processRoutedMonoToStereo (const float* input, float* left, float* right, int frames)
{
    runMonoToStereoEntry (input, left, right, frames);
}

void AudioProcessor::processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames)
{
    runMonoToStereoAlternateEntry (input, left, right, frames);
}

void AudioProcessor::processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    runStereoEntry (left, right, outLeft, outRight, frames);
}

void AudioProcessor::processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    runDualMonoEntry (left, right, outLeft, outRight, frames);
}

void AudioProcessor::processRoutedMonoDouble (const double* input, double* output, int frames)
{
    runMonoEntry (input, output, frames);
}

void AudioProcessor::processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames)
{
    runMonoToStereoEntry (input, left, right, frames);
}

void AudioProcessor::processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames)
{
    runMonoToStereoAlternateEntry (input, left, right, frames);
}

void AudioProcessor::processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    runStereoEntry (left, right, outLeft, outRight, frames);
}

void AudioProcessor::processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    runDualMonoEntry (left, right, outLeft, outRight, frames);
}

//==============================================================================
void AudioProcessor::processMono (const float*, float*, int) {}
// These empty kernels, like processMono above, write nothing, so the outputs keep whatever the
// buffers already held.
void AudioProcessor::processStereo (const float*, const float*, float*, float*, int) {}
void AudioProcessor::processDualMono (const float*, const float*, float*, float*, int) {}
void AudioProcessor::processMonoDouble (const double*, double*, int) {}
void AudioProcessor::processStereoDouble (const double*, const double*, double*, double*, int) {}
void AudioProcessor::processDualMonoDouble (const double*, const double*, double*, double*, int) {}

void AudioProcessor::processMonoToStereoAlternate (const float* input, float* left, float* right, int frames)
{
    // The call is qualified, so it runs the base processMonoToStereo even when a subclass
    // overrides it.
    AudioProcessor::processMonoToStereo (input, left, right, frames);
}

void AudioProcessor::processMonoToStereo (const float* input, float* left, float* right, int frames)
{
    // processMono is virtual, so a subclass's mono kernel fills left; left is then copied to
    // right, giving identical channels.
    processMono (input, left, frames);
    ChannelRoutines::copy<float> (left, right, frames);
}

void AudioProcessor::processMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames)
{
    // This call is qualified in the same way, so the base double mono-to-stereo kernel runs.
    AudioProcessor::processMonoToStereoDouble (input, left, right, frames);
}

void AudioProcessor::processMonoToStereoDouble (const double* input, double* left, double* right, int frames)
{
    processMonoDouble (input, left, frames);
    ChannelRoutines::copy<double> (left, right, frames);
}
