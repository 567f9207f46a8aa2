#include "engine/VeltoApplicationCore.h"

#include "engine/DenormalsOffScope.h"
#include "engine/NonFiniteOutputGuard.h"
#include "engine/PlugInProperties.h"
#include "engine/VeltoDefaultBank.h"
#include "engine/VeltoLegacyState.h"
#include "engine/VeltoParameterBinder.h"
#include "framework/core/RoutingModeTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{
constexpr float defaultRate = 44100.0f;
constexpr int graphSoloOfSlot[] = { 7, 15 };

String slotName (const char* base, int slot)
{
    return String (base) + String (static_cast<int32_t> (slot), "%i");
}

/** Writes level (source[i]) to destination and returns the or of the written samples' bit patterns. */
template <typename Level>
std::uint32_t copyGathering (const float* source, float* destination, int count, Level level)
{
    std::uint32_t patterns = 0;
    for (int i = 0; i < count; ++i)
    {
        const float y = level (source[i]);
        destination[i] = y;
        patterns |= std::bit_cast<std::uint32_t> (y);
    }
    return patterns;
}

ParameterRange linearRange (float minimum, float maximum)
{
    return { minimum, maximum, 0, true, true };
}

/** The binder's constant answers, looked up once: automation asks for them per value, and each
    lookup walked a hash map that the signal path had pushed out of the cache. */
struct GraphTargets
{
    int ofSource[VeltoApplicationCore::parameterCount];
    int soloSourceOfSlot[2];

    GraphTargets()
    {
        const ParameterBinder& binder = VeltoParameterBinder::getInstance();
        for (int index = 0; index < VeltoApplicationCore::parameterCount; ++index)
            ofSource[index] = binder.getTarget (index);
        for (int slot = 0; slot < 2; ++slot)
            soloSourceOfSlot[slot] = binder.getSource (graphSoloOfSlot[slot]);
    }

    static const GraphTargets& get()
    {
        static const GraphTargets targets;
        return targets;
    }
};

/** Holds the gate for one main-thread change of the graph. */
class HeldGate
{
public:
    explicit HeldGate (ParameterApplierGate& g) : gate (g) { gate.enter(); }
    ~HeldGate() { gate.leave(); }
    HeldGate (const HeldGate&) = delete;
    HeldGate& operator= (const HeldGate&) = delete;

private:
    ParameterApplierGate& gate;
};
}

VeltoApplicationCore::VeltoApplicationCore()
    : SpecializedAudioApplicationCore<float> (PlugInProperties::getInstance(), defaultRate),
      graph ("VeltoLite", defaultRate)
{
    addRoutingMode (routingMonoToStereo, "Mono", true);
    addRoutingMode (routingDualMono, "Dual Mono", false);
    addRoutingMode (routingStereo, "Stereo", false);
    GraphTargets::get();   // built here, not on the audio thread
    declareParameters();
    loadDefaultBank();
}

VeltoApplicationCore::~VeltoApplicationCore() = default;

void VeltoApplicationCore::declareSlot (int slot)
{
    const int first = 8 * slot;
    addParameter (first + 0, AudioApplicationParameter::createNumeric (slotName ("In Level", slot), linearRange (-18.0f, 18.0f), "dB", "%+.2f", 0, 0.5f));
    addParameter (first + 1, AudioApplicationParameter::createNumeric (slotName ("HPF", slot), linearRange (10.0f, 400.0f), "Hz", "%.2f", 0, 0.0f));
    addParameter (first + 2, AudioApplicationParameter::createNumeric (slotName ("LPF", slot), linearRange (6000.0f, 22000.0f), "Hz", "%.2f", 0, 1.0f));
    addParameter (first + 3, AudioApplicationParameter::createNumeric (slotName ("Resonance", slot), linearRange (0.0f, 100.0f), "%", "%.2f", 0, 0.0f));
    addParameter (first + 4, AudioApplicationParameter::createNumeric (slotName ("Delay", slot), { 0.0f, 20.0f, 1, true, true }, "ms", "%.2f", 0, 0.0f));
    addParameter (first + 5, AudioApplicationParameter::createNumeric (slotName ("Panning", slot), linearRange (-100.0f, 100.0f), "%", "%.2f", 0, static_cast<float> (slot)));
    addParameter (first + 6, AudioApplicationParameter::createToggle (slotName ("Phase", slot), 0, 0.0f));
    addParameter (first + 7, AudioApplicationParameter::createToggle (slotName ("Solo", slot), 0, 0.0f));
    addMetadata (slotName ("IRPath", slot), Variant (String::emptyString));
}

void VeltoApplicationCore::declareParameters()
{
    declareSlot (0);
    declareSlot (1);
    addParameter (inputLevel, AudioApplicationParameter::createNumeric ("Input level", linearRange (-18.0f, 18.0f), "dB", "%+.2f", 0, 0.5f));
    addParameter (balance, AudioApplicationParameter::createNumeric ("Balance", linearRange (-100.0f, 100.0f), "%", "%.2f", 0, 0.0f));
    addParameter (roomLevel, AudioApplicationParameter::createNumeric ("Room Level", linearRange (0.0f, 100.0f), "%", "%.2f", 0, 0.0f));
    addParameter (outputLevel, AudioApplicationParameter::createNumeric ("Output level", linearRange (-18.0f, 18.0f), "dB", "%+.2f", 0, 0.5f));
    Array<String> modeLabels;
    modeLabels.add ("Mono");
    modeLabels.add ("Dual Mono");
    modeLabels.add ("Stereo");
    addParameter (mode, AudioApplicationParameter::createLabeled ("Mode", modeLabels, 0, 0.0f));
}

void VeltoApplicationCore::loadDefaultBank()
{
    // A missing or damaged bank file is no error: the built-in bank takes its place.
    if (! loadProgramBank (VeltoDefaultBank::getFilePath()).success)
        loadProgramBankFromMemory (VeltoDefaultBank::getBuiltInText(), VeltoDefaultBank::getBuiltInLength());
}

float VeltoApplicationCore::gainOf (float normalised)
{
    const float decibels = -18.0f + 36.0f * std::clamp (normalised, 0.0f, 1.0f);
    return std::pow (10.0f, 0.05f * decibels);
}

//==============================================================================
void VeltoApplicationCore::automationChanged (int index, float value)
{
    if (! gate.tryEnter())
    {
        gate.park (index, value);
        return;
    }
    gate.drainParked ([this] (int i, float v) { applyAutomation (i, v); });
    applyAutomation (index, value);
    gate.leave();
}

void VeltoApplicationCore::applyParked()
{
    // Most blocks find nothing parked: they take no locked instruction for it.
    if (! gate.mayHoldParked() || ! gate.tryEnter())
        return;
    gate.drainParked ([this] (int i, float v) { applyAutomation (i, v); });
    gate.leave();
}

void VeltoApplicationCore::applyAutomation (int index, float value)
{
    // On the audio thread: programs are the main thread's, so the values the graph now plays,
    // the other slot's cleared "Solo" among them, reach the program at its next entry.
    const int other = applyParameter (index, value);
    keepInProgram (index, value);
    if (other != noSoloToClear)
        keepInProgram (other, 0.0f);
}

void VeltoApplicationCore::parameterChanged (int index, float value)
{
    int other = noSoloToClear;
    {
        HeldGate held (gate);
        other = applyParameter (index, value);
        // The graph now plays the program's value: automation kept for the program before it
        // (the other "Solo" it turned off among it) would put an older one in its place.
        forgetKept (index);
        if (other != noSoloToClear)
            forgetKept (other);
    }
    // Only a "Solo" that is on is turned off: a program keeps the value of one that is off, so
    // that applying a program leaves it as it was.
    if (other != noSoloToClear && getCurrentProgram().getParameterValue (other) >= 0.5f)
        getCurrentProgram().setParameter (other, 0.0f);
}

void VeltoApplicationCore::refreshTail()
{
    const int bound = graph.getTailBound();
    if (bound != getTailLength())
        setTailLength (bound);
}

int VeltoApplicationCore::applyParameter (int index, float value)
{
    switch (index)
    {
        case inputLevel:  inputGain.store (gainOf (value), std::memory_order_relaxed); return noSoloToClear;
        case outputLevel: outputGain.store (gainOf (value), std::memory_order_relaxed); return noSoloToClear;
        case balance:     graph.storeAndApplyParameter (VeltoLite<float>::balance, 1.0f - value); return noSoloToClear;
        case mode:        selectMode (value); return noSoloToClear;
        default:          break;
    }

    const GraphTargets& targets = GraphTargets::get();
    const int target = index >= 0 && index < parameterCount ? targets.ofSource[index] : -1;
    if (target < 0)
        return noSoloToClear;
    // The graph checks no values: on the audio thread no Result is built for it.
    graph.storeAndApplyParameter (target, value);
    if (value < 0.5f || (target != graphSoloOfSlot[0] && target != graphSoloOfSlot[1]))
        return noSoloToClear;
    return targets.soloSourceOfSlot[target == graphSoloOfSlot[0] ? 1 : 0];
}

void VeltoApplicationCore::selectMode (float value)
{
    const auto& offered = getAvailableRoutingModes();
    const int position = RoutingModeTable::indexForNormalized (offered.getCount(), value);
    if (position < 0)
        return;
    // A bus set-up changes the core's mode alone, and a new core's graph starts elsewhere: each
    // side is compared on its own.
    const int chosen = offered[position].mode;
    if (chosen != getRoutingMode())
        setRoutingMode (chosen);
    if (chosen != graph.getRoutingMode())
        graph.setRoutingMode (chosen);
}

//==============================================================================
Result VeltoApplicationCore::checkMetadata (const String& key, const Variant& value)
{
    return graph.canSetMetadata (key, value);
}

void VeltoApplicationCore::metadataChanged (const String& key, const Variant& value)
{
    const String graphKey = VeltoParameterBinder::getInstance().getTargetKey (key);
    {
        HeldGate held (gate);
        graph.setMetadata (graphKey, value);
    }
    refreshTail();
}

void VeltoApplicationCore::programChanged (const Program& program)
{
    // A file the program names may be gone: that slot falls back to a unit impulse, while the
    // program keeps the path.
    for (int slot = 0; slot < 2; ++slot)
    {
        const String key = slotName ("IRPath", slot);
        if (graph.canSetMetadata (key, program.getMetadata (key).value).success)
            continue;
        HeldGate held (gate);
        graph.setMetadata (key, Variant (String::emptyString));
    }
    refreshTail();
}

void VeltoApplicationCore::sampleRateChanged (float newRate)
{
    SpecializedAudioApplicationCore<float>::sampleRateChanged (newRate);
    {
        HeldGate held (gate);
        graph.setSampleRate (newRate);
    }
    refreshTail();
}

void VeltoApplicationCore::blockSizeChanged (int newFrames)
{
    SpecializedAudioApplicationCore<float>::blockSizeChanged (newFrames);
    HeldGate held (gate);
    graph.setBlockSize (newFrames);
}

void VeltoApplicationCore::resetState()
{
    // Also called by the guard on the audio thread, which must not wait for the gate.
    graph.reset();
}

//==============================================================================
Result VeltoApplicationCore::setState (const ByteBlock& block, bool programOnly)
{
    if (isStateText (block) && SpecializedAudioApplicationCore<float>::setState (block, programOnly).success)
        return Result (true, "OK");

    VeltoLegacyState legacy;
    const Result read = legacy.read (block.data, static_cast<size_t> (std::max<int64_t> (block.capacity, 0)));
    if (! read.success)
        return read;

    for (int index = 0; index < parameterCount; ++index)
    {
        const float value = legacy.getValue (index);
        // Under a host the setter leaves the value to come back from the host, which does not
        // send a restored state's values back: they go to the processing here.
        if (setParameterNotify (index, value).success && isHostDriven())
            parameterChanged (index, value);
    }
    for (int slot = 0; slot < 2; ++slot)
        setMetadataWithUndo (slotName ("IRPath", slot), Variant (legacy.getPath (slot)));
    getCurrentProgram().storeAsDefaults();
    // Undo would bring back the settings of whatever was open before.
    getUndoRedoHandler().clear();
    return Result (true, "OK");
}

//==============================================================================
template <typename Sample>
void VeltoApplicationCore::routeBlock (Route route, const Sample* const* inputs, int inputChannels, Sample* const* outputs, int outputChannels, int frames)
{
    if (frames <= 0)
        return;

    DenormalsOffScope denormalsOff;
    applyParked();

    // The graph's buffers hold the block size last set: a longer host block goes in pieces,
    // and before any set-up there is nothing to process with.
    const int piece = std::min (getBlockSize(), getBufferCapacity());
    if (piece <= 0)
    {
        for (int c = 0; c < outputChannels; ++c)
            std::fill (outputs[c], outputs[c] + frames, Sample (0));
        return;
    }

    std::uint32_t patterns = 0;
    for (int offset = 0; offset < frames; offset += piece)
    {
        const int count = std::min (piece, frames - offset);
        // Single-precision input goes to the graph as it is: the graph reads all of it before it
        // writes its own output buffers, never the host's.
        const float* in[2] = { getInputBuffer (0), getInputBuffer (1) };
        for (int c = 0; c < inputChannels; ++c)
        {
            if constexpr (std::is_same_v<Sample, float>)
                in[c] = inputs[c] + offset;
            else
                std::transform (inputs[c] + offset, inputs[c] + offset + count, getInputBuffer (c),
                                [] (Sample x) { return static_cast<float> (x); });
        }
        gainsDue = false;
        runRoute (route, in[0], in[1], count);
        // The gains go on the way out, where the graph's kernels ran: the block is passed once.
        const float gain = gainsDue ? getInputGain() * getOutputGain() : 1.0f;
        for (int c = 0; c < outputChannels; ++c)
        {
            if constexpr (std::is_same_v<Sample, float>)
            {
                // The guard's first test rides on the copy: the or of the samples' patterns.
                const float* source = getOutputBuffer (c);
                float* destination = outputs[c] + offset;
                if (gainsDue)
                    patterns |= copyGathering (source, destination, count, [gain] (float x) { return x * gain; });
                else
                    patterns |= copyGathering (source, destination, count, [] (float x) { return x; });
            }
            else if (gainsDue)
                std::transform (getOutputBuffer (c), getOutputBuffer (c) + count, outputs[c] + offset,
                                [gain] (float x) { return static_cast<Sample> (x * gain); });
            else
                std::transform (getOutputBuffer (c), getOutputBuffer (c) + count, outputs[c] + offset,
                                [] (float x) { return static_cast<Sample> (x); });
        }
    }

    const bool passed = std::is_same_v<Sample, float> && NonFiniteOutputGuard::passes (patterns, frames);
    if (! passed && NonFiniteOutputGuard::clean (outputs, outputChannels, frames))
        reset();
}

void VeltoApplicationCore::runRoute (Route route, const float* inLeft, const float* inRight, int frames)
{
    float* const outLeft = getOutputBuffer (0);
    float* const outRight = getOutputBuffer (1);
    switch (route)
    {
        case Route::mono:                  runMonoEntry<float> (inLeft, outLeft, frames); break;
        case Route::monoToStereo:          runMonoToStereoEntry<float> (inLeft, outLeft, outRight, frames); break;
        case Route::monoToStereoAlternate: runMonoToStereoAlternateEntry<float> (inLeft, outLeft, outRight, frames); break;
        case Route::stereo:                runStereoEntry<float> (inLeft, inRight, outLeft, outRight, frames); break;
        case Route::dualMono:              runDualMonoEntry<float> (inLeft, inRight, outLeft, outRight, frames); break;
    }
}

void VeltoApplicationCore::processRoutedMono (const float* input, float* output, int frames)
{
    routeBlock<float> (Route::mono, &input, 1, &output, 1, frames);
}

void VeltoApplicationCore::processRoutedMonoToStereo (const float* input, float* left, float* right, int frames)
{
    float* const outputs[] = { left, right };
    routeBlock<float> (Route::monoToStereo, &input, 1, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames)
{
    float* const outputs[] = { left, right };
    routeBlock<float> (Route::monoToStereoAlternate, &input, 1, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    const float* const inputs[] = { left, right };
    float* const outputs[] = { outLeft, outRight };
    routeBlock<float> (Route::stereo, inputs, 2, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    const float* const inputs[] = { left, right };
    float* const outputs[] = { outLeft, outRight };
    routeBlock<float> (Route::dualMono, inputs, 2, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedMonoDouble (const double* input, double* output, int frames)
{
    routeBlock<double> (Route::mono, &input, 1, &output, 1, frames);
}

void VeltoApplicationCore::processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames)
{
    double* const outputs[] = { left, right };
    routeBlock<double> (Route::monoToStereo, &input, 1, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames)
{
    double* const outputs[] = { left, right };
    routeBlock<double> (Route::monoToStereoAlternate, &input, 1, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    const double* const inputs[] = { left, right };
    double* const outputs[] = { outLeft, outRight };
    routeBlock<double> (Route::stereo, inputs, 2, outputs, 2, frames);
}

void VeltoApplicationCore::processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    const double* const inputs[] = { left, right };
    double* const outputs[] = { outLeft, outRight };
    routeBlock<double> (Route::dualMono, inputs, 2, outputs, 2, frames);
}

//==============================================================================
void VeltoApplicationCore::processMono (const float* input, float* output, int frames)
{
    graph.processRoutedMono (input, output, frames);
    gainsDue = true;
}

void VeltoApplicationCore::processStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    graph.processRoutedStereo (left, right, outLeft, outRight, frames);
    gainsDue = true;
}

void VeltoApplicationCore::processDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    graph.processRoutedDualMono (left, right, outLeft, outRight, frames);
    gainsDue = true;
}
