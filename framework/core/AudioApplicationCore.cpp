/*
 * Runs an application's parameters, metadata and programs on top of an AudioProcessor. A setter
 * checks the value through an overridable check, writes it into the current program and the
 * parameter objects, calls an overridable hook and posts an Event to observers. Declarations go
 * into both the bank's template program and the current program. Values parked in parkedAutomation
 * and parkedRoutingMode are brought over by handOverParkedWork, which most public methods call
 * first. When the core is host-driven, a visible parameter set here is recorded in awaitedEchoes
 * and reaches the hooks only when the host returns it.
 */
#include "framework/core/AudioApplicationCore.h"

#include "framework/core/AudioApplicationStateJSONSerializer.h"
#include "framework/core/RoutingModeTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The name carried by every Event that post sends.
const char AudioApplicationCore::eventName[] = "AudioApplicationCoreEvent";

namespace
{
// Placeholders and declarations in programs: the normalised range, whatever the parameter's own.
const ParameterRange declaredRange { 0.0f, 1.0f, 0, true, true };
}

AudioApplicationCore::AudioApplicationCore (const AudioApplicationDescriptor& applicationDescriptor, float rate)
    : AudioProcessor (applicationDescriptor.getInputCount(), applicationDescriptor.getOutputCount(), rate),
      descriptor (applicationDescriptor),
      bank ("Default", &applicationDescriptor),
      parameters (applicationDescriptor.getParameterCount()),
      undoRedoHandler (*this),
      parkedAutomation (applicationDescriptor.getParameterCount()),
      awaitedEchoes (applicationDescriptor.getParameterCount())
{
    // The JSON serializer is used until setSerializer replaces it.
    serializer.set (static_cast<AudioApplicationStateSerializer*> (new AudioApplicationStateJSONSerializer (applicationDescriptor)));
    // Each index below the descriptor's count starts with a placeholder named "Param 0", "Param 1"
    // and so on, with default 0.5, declared in both programs.
    for (int i = 0; i < parameters.getCount(); ++i)
        addParameter (i, AudioApplicationParameter::createNumeric ("Param " + String (static_cast<int32_t> (i), "%d"), declaredRange, String(), "%.2f", 0, 0.5f));
}

AudioApplicationCore::~AudioApplicationCore() = default;

//==============================================================================
void AudioApplicationCore::addParameter (int index, AudioApplicationParameter* parameter)
{
    // Ours from here on, also when a declaration below runs out of memory.
    std::unique_ptr<AudioApplicationParameter> owned (parameter);
    handOverParkedWork();
    const String name = parameter->getName();
    const float defaultValue = parameter->getDefaultValue();
    // The bank is ours: its template is read-only to everyone else.
    const_cast<Program&> (bank.getTemplateProgram()).declareParameter (index, name, declaredRange, defaultValue);
    getCurrentProgram().declareParameter (index, name, declaredRange, defaultValue);
    // Only now does parameters take ownership, replacing the object at index; index is not
    // range-checked here.
    parameters.set (index, owned.release());
}

void AudioApplicationCore::addMetadata (const String& key, const Variant& defaultValue)
{
    handOverParkedWork();
    // Declared in the template as well, so both programs know the key with the same default.
    const_cast<Program&> (bank.getTemplateProgram()).declareMetadata (key, defaultValue);
    getCurrentProgram().declareMetadata (key, defaultValue);
}

void AudioApplicationCore::setSerializer (AudioApplicationStateSerializer* newSerializer)
{
    serializer.set (newSerializer);
}

int AudioApplicationCore::getHostParameterCount() const
{
    int count = 0;
    // Counts only the parameters visible to the host: eight parameters with two hidden give 6.
    for (int i = 0; i < parameters.getCount(); ++i)
        if (isVisibleToHost (i))
            ++count;
    return count;
}

AudioApplicationCore::ProcessingInfo AudioApplicationCore::getProcessingInfo() const
{
    // Latency is a plain member set through setLatency, while the tail length comes through
    // getTailLength.
    return { getSampleRate(), getBlockSize(), latency, getTailLength(), getProcessingState(), getRoutingMode() };
}

//==============================================================================
Result AudioApplicationCore::setParameter (int index, bool notify, float value)
{
    handOverParkedWork();
    // A rejected value leaves the program, the parameter object and the hooks untouched, and its
    // Result is returned as it is.
    const Result result = checkParameter (index, value);
    if (! result.success)
        return result;

    // The program is written before the parameter object, and both before any hook or event.
    getCurrentProgram().setParameter (index, value);
    parameters[index]->setValue (value);
    // Under a host, a visible parameter reaches the hooks when the host sends it back.
    if (hostDriven && isVisibleToHost (index))
        awaitedEchoes.expect (index, value);
    else
        parameterChanged (index, value);
    // The observer event is posted whichever way the value reaches the hooks.
    if (notify)
        postParameterEvent (index, value);
    return result;
}

Result AudioApplicationCore::setParameterAndNotifyHost (int index, float value)
{
    const Result result = setParameter (index, true, value);
    // The host hears of the edit only when setParameter accepted it and the parameter is not
    // read-only.
    if (result.success && hostHandler != nullptr && ! parameters[index]->isReadOnly())
        hostHandler->performEdit (index, value);
    return result;
}

bool AudioApplicationCore::performEdit (int index, float value)
{
    handOverParkedWork();
    // index is not checked; false means there is no host or the parameter is read-only.
    if (hostHandler == nullptr || parameters[index]->isReadOnly())
        return false;
    hostHandler->performEdit (index, value);
    return true;
}

void AudioApplicationCore::processParameterChange (int index, float value)
{
    // Bounded by parkedAutomation's size, which the constructor sets to the parameter count. NaN
    // is dropped rather than clamped.
    if (index < 0 || index >= parkedAutomation.getCount() || std::isnan (value))
        return;
    // Values outside 0..1 are pulled in, so 1.3 becomes 1.0 and -0.2 becomes 0.0.
    value = std::clamp (value, 0.0f, 1.0f);
    automationChanged (index, value);
}

void AudioApplicationCore::automationChanged (int index, float value)
{
    // The hook sees the clamped value before keepInProgram runs.
    parameterChanged (index, value);
    keepInProgram (index, value);
}

void AudioApplicationCore::processMetadataChange (const String& key, const Variant& value)
{
    // No check and no program update: only the hook hears of the change.
    metadataChanged (key, value);
}

void AudioApplicationCore::replayParameter (int index, float value)
{
    // When setParameter fails there is nothing to replay. When the core is not host-driven, or the
    // parameter is hidden, setParameter has already called parameterChanged itself.
    if (! setParameter (index, true, value).success || ! hostDriven || ! isVisibleToHost (index))
        return;

    // The host hears of it as of any edit and sends it back to the processing; a parameter the
    // host may not change would never come back, so it goes to the processing directly.
    if (hostHandler != nullptr && ! parameters[index]->isReadOnly())
    {
        hostHandler->beginEdit (index);
        hostHandler->performEdit (index, value);
        hostHandler->endEdit (index);
    }
    else
    {
        parameterChanged (index, value);
    }
}

Result AudioApplicationCore::setMetadata (const String& key, const Variant& value, bool notify)
{
    handOverParkedWork();
    const Result result = checkMetadata (key, value);
    if (! result.success)
        return result;

    // Metadata has no host echo path, so the hook runs here at once.
    getCurrentProgram().setMetadata (key, value);
    metadataChanged (key, value);
    if (notify)
        postMetadataEvent (key, value);
    return result;
}

Result AudioApplicationCore::setMetadataWithUndo (const String& key, const Variant& value)
{
    handOverParkedWork();
    // A key never declared has no value to go back to: it records the void value.
    const Variant oldValue = getCurrentProgram().getMetadataValue (key);
    const Result result = setMetadata (key, value, true);
    // The key is wrapped in a Variant so that it can serve as the action's key.
    undoRedoHandler.recordMetadataChange (Variant (key), oldValue, value);
    return result;
}

Result AudioApplicationCore::setMetadataAndMarkDirty (const String& key, const Variant& value)
{
    const Result result = setMetadataWithUndo (key, value);
    // The host is told the state is dirty only when the change was accepted.
    if (result.success && hostHandler != nullptr)
        hostHandler->markDirty();
    return result;
}

bool AudioApplicationCore::markDirty()
{
    handOverParkedWork();
    if (hostHandler == nullptr)
        return false;
    hostHandler->markDirty();
    return true;
}

void AudioApplicationCore::beginEdit (int index)
{
    handOverParkedWork();
    // The host bracket is skipped for read-only parameters, and the undo bracket for parameters
    // not recorded for undo. endEdit applies the same tests, so each begin meets its end while
    // those flags stay the same.
    if (hostHandler != nullptr && ! parameters[index]->isReadOnly())
        hostHandler->beginEdit (index);
    if (! parameters[index]->isNotRecordedForUndo())
        undoRedoHandler.beginParameterEdit (index);
}

void AudioApplicationCore::endEdit (int index)
{
    handOverParkedWork();
    if (hostHandler != nullptr && ! parameters[index]->isReadOnly())
        hostHandler->endEdit (index);
    if (! parameters[index]->isNotRecordedForUndo())
        undoRedoHandler.endParameterEdit (index);
}

void AudioApplicationCore::setLatency (int samples)
{
    handOverParkedWork();
    // An unchanged latency reaches no host.
    if (samples == latency)
        return;
    latency = samples;
    if (hostHandler != nullptr)
        hostHandler->latencyChanged (samples);
}

void AudioApplicationCore::setTailLength (int samples)
{
    handOverParkedWork();
    // Stored atomically with relaxed order; the host is told even when the length did not change.
    tailLength.store (samples, std::memory_order_relaxed);
    if (hostHandler != nullptr)
        hostHandler->tailChanged (samples);
}

void AudioApplicationCore::deactivate()
{
    handOverParkedWork();
    deactivated();
}

void AudioApplicationCore::activate()
{
    handOverParkedWork();
    activated();
}

//==============================================================================
void AudioApplicationCore::selectProgram (int index, bool force)
{
    handOverParkedWork();
    // Selecting the current program again does nothing unless force is set, which reapplies it.
    if (index == currentProgramIndex && ! force)
        return;
    currentProgramIndex = index;
    bank.setDefaultProgramIndex (index);
    applyCurrentProgram();
}

void AudioApplicationCore::applyCurrentProgram()
{
    handOverParkedWork();
    Program& program = getCurrentProgram();
    for (int i = 0; i < program.getParameterCount(); ++i)
    {
        const float value = program.getParameterValue (i);
        // The parameter object takes the stored value even when the check rejects it. Only the
        // hook is skipped, and the event is posted either way.
        parameters[i]->setValue (value);
        if (checkParameter (i, value).success)
            parameterChanged (i, value);
        postParameterEvent (i, value);
    }

    // Copies: a hook may change the program's entries.
    for (const auto& entry : program.getMetadataMap())
    {
        const String key (entry.key);
        const Variant value (entry.value.value);
        if (checkMetadata (key, value).success)
            metadataChanged (key, value);
        postMetadataEvent (key, value);
    }

    // programChanged runs after every parameter and metadata hook has seen its value.
    programChanged (program);

    // Observers receive a copy that is marked unmodified.
    Program applied (program);
    applied.setModified (false);
    auto data = std::make_unique<Event::EventDataContainer>();   // freed if filling it throws
    data->setData (applied);
    post (programAppliedEvent, data.release());

    // The history is cleared last, so undo cannot step back across a program change, and any
    // action recorded by a hook above is dropped too.
    undoRedoHandler.clear();
}

//==============================================================================
void AudioApplicationCore::getState (ByteBlock& block, bool programOnly)
{
    handOverParkedWork();
    // programOnly picks the current program; otherwise the whole bank is written.
    if (programOnly)
        serializer.get()->serializeProgram (getCurrentProgram(), block);
    else
        serializer.get()->serializeBank (bank, block);
}

Result AudioApplicationCore::setState (const ByteBlock& block, bool programOnly)
{
    handOverParkedWork();
    if (programOnly)
    {
        // The block is read into a copy, so one that fails to read or check leaves the current
        // program as it was.
        Program copy (getCurrentProgram());
        const Result read = serializer.get()->deserializeProgram (copy, block);
        if (! read.success)
            return read;
        const Result checked = checkProgram (copy);
        if (! checked.success)
            return checked;
        getCurrentProgram() = copy;
        applyCurrentProgram();
        // The read Result is returned, carrying the serializer's message.
        return read;
    }

    // The bank follows the same pattern: adoptBank replaces it only after reading and checking
    // succeed.
    ProgramBank copy (bank);
    const Result read = serializer.get()->deserializeBank (copy, block);
    return adoptBank (copy, read);
}

bool AudioApplicationCore::isStateText (const ByteBlock& block)
{
    // The block's whole capacity is passed as its length.
    return AudioApplicationStateJSONSerializer::startsLikeJSON (block, block.capacity);
}

Result AudioApplicationCore::loadProgramBank (const String& path)
{
    handOverParkedWork();
    ProgramBank copy (bank);
    const Result loaded = serializer.get()->loadBankFromFile (copy, path);
    return adoptBank (copy, loaded);
}

Result AudioApplicationCore::loadProgramBankFromMemory (const char* text, int length)
{
    handOverParkedWork();
    ProgramBank copy (bank);
    const Result loaded = serializer.get()->loadBankFromMemory (copy, text, length);
    return adoptBank (copy, loaded);
}

Result AudioApplicationCore::saveProgramBank (const String& path)
{
    handOverParkedWork();
    // Writes the bank as it is, with nothing checked or applied.
    return serializer.get()->saveBankToFile (bank, path);
}

Result AudioApplicationCore::adoptBank (const ProgramBank& candidate, const Result& read)
{
    // A failed read is reported before any check, so checkProgramBank only sees banks that were
    // read in full.
    if (! read.success)
        return read;
    const Result checked = checkProgramBank (candidate);
    if (! checked.success)
        return checked;

    bank = candidate;
    // The bank's default program becomes current, and applyCurrentProgram pushes it to the
    // parameters, the hooks and the observers.
    currentProgramIndex = bank.getDefaultProgramIndex();
    applyCurrentProgram();
    return read;
}

//==============================================================================
void AudioApplicationCore::addRoutingMode (int mode, const String& name, bool makeCurrent)
{
    handOverParkedWork();
    // A mode registered twice keeps its first name.
    for (const SupportedRoutingMode& entry : supportedRoutingModes)
        if (entry.mode == mode)
            return;
    // RoutingModeTable decides whether the mode suits the processor's channel counts; an
    // unsuitable mode is dropped without a message.
    if (! RoutingModeTable::canRegister (mode, getInputCount(), getOutputCount()))
        return;

    supportedRoutingModes.add ({ mode, name });
    availableRoutingModes.add ({ mode, name });
    // The first mode registered becomes current even without makeCurrent.
    if (makeCurrent || supportedRoutingModes.getCount() == 1)
    {
        setRoutingMode (mode);
        // Any mode parked during setRoutingMode is posted now rather than at the next handover.
        handOverParkedWork();
    }
}

void AudioApplicationCore::setChannelCounts (int inputs, int outputs)
{
    handOverParkedWork();
    // Recomputed from every supported mode for the new counts.
    availableRoutingModes = RoutingModeTable::availableFor (supportedRoutingModes, inputs, outputs);

    bool currentOnOffer = false;
    for (const SupportedRoutingMode& entry : availableRoutingModes)
        currentOnOffer = currentOnOffer || entry.mode == getRoutingMode();
    // With nothing on offer the current mode stays.
    if (! currentOnOffer && availableRoutingModes.getCount() > 0)
    {
        // With mode 2 current and only modes 5 and 7 on offer, mode 5 takes over.
        setRoutingMode (availableRoutingModes[0].mode);
        handOverParkedWork();
    }
    // The program is reapplied even when the mode stays.
    applyCurrentProgram();
}

void AudioApplicationCore::setRoutingModeNormalized (float x)
{
    // The table maps x onto the list of available modes; a negative index leaves the mode
    // unchanged.
    const int index = RoutingModeTable::indexForNormalized (availableRoutingModes.getCount(), x);
    if (index >= 0)
        setRoutingMode (availableRoutingModes[index].mode);
}

//==============================================================================
Result AudioApplicationCore::handleEvent (const Event& event)
{
    // No event is handled here; the answer fails and carries the event's name after the fixed
    // text.
    return Result (false, String ("Unsupported event") + String (event.getName()));
}

Result AudioApplicationCore::checkParameter (int, float)
{
    // Accepts every value unless a subclass checks it.
    return Result::ok;
}

Result AudioApplicationCore::checkMetadata (const String&, const Variant&)
{
    return Result::ok;
}

// These hooks do nothing here; subclasses override the ones they need.
void AudioApplicationCore::parameterChanged (int, float) {}
void AudioApplicationCore::metadataChanged (const String&, const Variant&) {}
void AudioApplicationCore::programChanged (const Program&) {}
void AudioApplicationCore::deactivated() {}
void AudioApplicationCore::activated() {}

Result AudioApplicationCore::checkProgramBank (const ProgramBank&)
{
    return Result::ok;
}

Result AudioApplicationCore::checkProgram (const Program&)
{
    return Result::ok;
}

void AudioApplicationCore::sampleRateChanged (float) {}
void AudioApplicationCore::blockSizeChanged (int) {}

void AudioApplicationCore::routingModeChanged (int mode)
{
    // Release pairs with the acquire in handOverParkedWork, so writes made before parking are
    // visible there.
    parkedRoutingMode.store (mode, std::memory_order_release);
}

void AudioApplicationCore::handOverParkedWork()
{
    // The processing has these values already: the program and the parameter objects follow,
    // unless a value is the host's echo of one set here, which the program holds already or
    // has since moved on from (the host's echo of that later one is still to come).
    parkedAutomation.take ([this] (int index, float value) {
        if (awaitedEchoes.isEcho (index, value))
            return;
        // The program is written first, then the parameter object, as in setParameter.
        getCurrentProgram().setParameter (index, value);
        parameters[index]->setValue (value);
    });
    // The exchange resets the slot to noParkedMode, so each parked mode is posted once and only
    // the latest survives: modes 2 then 3 parked between handovers post only 3.
    const int mode = parkedRoutingMode.exchange (noParkedMode, std::memory_order_acquire);
    if (mode == noParkedMode)
        return;
    auto data = std::make_unique<Event::EventDataContainer>();   // freed if filling it throws
    data->setData (mode);
    post (routingModeEvent, data.release());
}

//==============================================================================
void AudioApplicationCore::postParameterEvent (int index, float value)
{
    auto data = std::make_unique<Event::EventDataContainer>();   // freed if filling it throws
    data->setData (ParameterChange { index, value });
    post (parameterEvent, data.release());
}

void AudioApplicationCore::postMetadataEvent (const String& key, const Variant& value)
{
    auto data = std::make_unique<Event::EventDataContainer>();   // freed if filling it throws
    data->setData (MetadataChange { key, value });
    post (metadataEvent, data.release());
}

void AudioApplicationCore::post (int type, Event::EventDataContainer* data)
{
    // The type, eventName and data go out as one Event to every observer.
    notifyObservers (Event (type, eventName, data));
}
