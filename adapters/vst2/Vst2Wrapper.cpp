/*
 * Presents one VST3 processor and its controller to a VST2 host as an AEffect. create builds and
 * wires the parts. Captureless callbacks find the wrapper through the effect's object field, and
 * dispatch sends each opcode to the parameter, chunk, processing or editor helpers. Parameter
 * values live in a wrapper-owned array whose pending flags carry a change to whichever side, audio
 * or controller, has not yet seen it. effClose deletes the wrapper, which shuts the plug-in down
 * and then runs the close hook.
 */
#include "adapters/vst2/Vst2Wrapper.h"

#include "adapters/vst2/Vst2Extensions.h"
#include "adapters/vst2/Vst2Text.h"

#include "base/source/fstring.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The wrapper only ever makes mono or stereo arrangements; blocks longer than the set-up size
// are cut, so the channel pointers of a part live on the stack.
constexpr int maxChannels = 2;

// Any count but 1 gives stereo; setArrangement only passes 1 or 2.
SpeakerArrangement arrangementFor (int channels)
{
    return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

/** The integer of a "major.minor.patch" version text: major * 1000 + minor * 100 + patch. */
int32 versionNumber (const char8* text)
{
    int major = 0, minor = 0, patch = 0;
    std::sscanf (text, "%d.%d.%d", &major, &minor, &patch);
    return major * 1000 + minor * 100 + patch;
}

int utf16Length (const TChar* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

/** Cuts " unit" off the end of a display text: a VST2 host shows the unit from the label. */
void dropUnit (TChar* display, const TChar* unit)
{
    // Example: display "3.5 dB" and unit "dB" have lengths 6 and 2. display[3] is the space and
    // the last two characters match, so the NUL at index 3 leaves "3.5". An empty unit, a text no
    // longer than the unit plus its space, or a different ending leaves the display unchanged.
    const int unitLength = utf16Length (unit);
    const int length = utf16Length (display);
    if (unitLength == 0 || length < unitLength + 1 || display[length - unitLength - 1] != u' ')
        return;
    for (int i = 0; i < unitLength; ++i)
        if (display[length - unitLength + i] != unit[i])
            return;
    display[length - unitLength - 1] = 0;
}

// Opcodes a host may send from its audio thread: they never reach the controller.
bool isAudioThreadOpcode (int opcode)
{
    return opcode == effProcessEvents || opcode == effStartProcess || opcode == effStopProcess
        || opcode == effSetTotalSampleToProcess;
}
}

// On a failed build, deleting the wrapper shuts down whatever was set up. onClose is cleared first
// so the close hook does not run; on a null result the entry point gives back the module count
// itself.
AEffect* Vst2Wrapper::create (IPluginFactory* factory, const TUID processorClass, int32 uniqueId,
                              audioMasterCallback host, CloseHook onClose, ParamID leftOut)
{
    if (factory == nullptr || host == nullptr)
        return nullptr;
    auto* wrapper = new Vst2Wrapper (host, onClose);
    if (!wrapper->build (factory, processorClass, uniqueId, leftOut))
    {
        wrapper->onClose = nullptr;
        delete wrapper;
        return nullptr;
    }
    // The host holds this address, and effect.object, set at the end of build, leads back to the
    // wrapper.
    return &wrapper->effect;
}

Vst2Wrapper::Vst2Wrapper (audioMasterCallback hostCallback, CloseHook closeHook)
    : host (hostCallback), onClose (closeHook),
      frame ([this] (int width, int height) { return host (&effect, audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0; })
{
}

Vst2Wrapper::~Vst2Wrapper()
{
    shutDown();
    if (onClose != nullptr)
        onClose();
}

bool Vst2Wrapper::build (IPluginFactory* factory, const TUID processorClass, int32 uniqueId, ParamID leftOut)
{
    // The host context comes first because both initialize calls are given it. It is reset only at
    // the end of shutDown.
    hostContext = std::make_unique<HostApplication>();
    void* made = nullptr;
    if (factory->createInstance (processorClass, IComponent::iid, &made) != kResultOk || made == nullptr)
        return false;
    component = owned (static_cast<IComponent*> (made));
    if (component->initialize (hostContext.get()) != kResultOk)
        return false;
    // The processor must be the component object itself; a component without IAudioProcessor
    // cannot be wrapped.
    processor = FUnknownPtr<IAudioProcessor> (component);
    if (!processor)
        return false;

    TUID controllerClass;
    made = nullptr;
    // A component that is its own controller is not initialized a second time. Only a controller
    // made from its own class sets separateController, which shutDown uses to terminate it.
    if (component->queryInterface (IEditController::iid, &made) == kResultOk && made != nullptr)
        controller = owned (static_cast<IEditController*> (made));
    else if (component->getControllerClassId (controllerClass) == kResultOk
             && factory->createInstance (controllerClass, IEditController::iid, &made) == kResultOk && made != nullptr)
    {
        controller = owned (static_cast<IEditController*> (made));
        separateController = true;
        if (controller->initialize (hostContext.get()) != kResultOk)
            return false;
    }
    if (!controller)
        return false;
    // Edits made in the controller reach beginEdit, performEdit and endEdit through this handler,
    // which shutDown clears again.
    controller->setComponentHandler (this);
    componentConnection = FUnknownPtr<IConnectionPoint> (component);
    controllerConnection = FUnknownPtr<IConnectionPoint> (controller);
    if (componentConnection && controllerConnection && componentConnection != controllerConnection)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
    MemoryStream state;
    if (component->getState (&state) == kResultOk)
    {
        // getState leaves the stream at its end, so it is rewound before the controller reads the
        // same bytes.
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&state);
    }

    mapParameters (leftOut);
    inputChanges = std::make_unique<VST3ParameterChanges> (std::max (1, parameterCount), 1);
    outputChanges = std::make_unique<VST3ParameterChanges> (std::max (1, parameterCount), 16);

    SpeakerArrangement input = 0;
    SpeakerArrangement output = 0;
    // Stereo in and out is tried first. If the processor refuses it, its current bus 0
    // arrangements are read, and failing both ends the build. A mono-only processor reporting
    // kMono gets one input this way.
    if (!setArrangement (2, 2)
        && (processor->getBusArrangement (kInput, 0, input) != kResultOk || processor->getBusArrangement (kOutput, 0, output) != kResultOk))
        return false;
    if (!effect.numInputs)
    {
        effect.numInputs = SpeakerArr::getChannelCount (input);
        effect.numOutputs = SpeakerArr::getChannelCount (output);
    }
    // process keeps at most maxChannels channel pointers per bus on the stack, so a wider
    // arrangement cannot be wrapped.
    if (effect.numInputs > maxChannels || effect.numOutputs > maxChannels)
        return false;

    PFactoryInfo factoryInfo;
    if (factory->getFactoryInfo (&factoryInfo) == kResultOk)
        Vst2Text::copyUtf8 (factoryInfo.vendor, vendorName, Vst2Text::stringSize);
    FUnknownPtr<IPluginFactory2> factory2 (factory);
    // The name and version come from the class whose ID is the processor class. They are read
    // through IPluginFactory2 because PClassInfo carries no version.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 info;
        if (factory2 && factory2->getClassInfo2 (i, &info) == kResultOk && FUnknownPrivate::iidEqual (info.cid, processorClass))
        {
            Vst2Text::copyUtf8 (info.name, effectName, Vst2Text::stringSize);
            vendorVersion = versionNumber (info.version);
        }
    }

    // This view only tells whether an editor exists and is released at once. The editor's own view
    // is made on demand in editorRectangle or openEditor.
    IPlugView* probe = controller->createView (ViewType::kEditor);
    const bool hasEditor = probe != nullptr;
    if (probe != nullptr)
        probe->release();

    effect.magic = kEffectMagic;
    // The callbacks capture nothing, so they convert to the plain function pointers the AEffect
    // holds. Each returns early when the effect has no wrapper.
    effect.dispatcher = [] (AEffect* e, int opcode, int index, VstIntPtr value, void* const ptr, float opt) -> VstIntPtr {
        return from (e) == nullptr ? 0 : from (e)->dispatch (opcode, index, value, ptr, opt);
    };
    effect.setParameter = [] (AEffect* e, int index, float value) {
        Vst2Wrapper* wrapper = from (e);
        if (wrapper == nullptr || index < 0 || index >= wrapper->parameterCount)
            return;
        Parameter& parameter = wrapper->parameters[size_t (index)];
        // The value is only stored and flagged here. process sends it to the processor at the next
        // block, and flushToController sends it to the controller at the next non-audio opcode or
        // idle.
        parameter.value = std::clamp (value, 0.0f, 1.0f);
        parameter.pendingForAudio = true;
        parameter.pendingForController = true;
    };
    effect.getParameter = [] (AEffect* e, int index) -> float {
        Vst2Wrapper* wrapper = from (e);
        if (wrapper == nullptr || index < 0 || index >= wrapper->parameterCount)
            return 0.0f;
        return wrapper->parameters[size_t (index)].value;
    };
    effect.processReplacing = [] (AEffect* e, float** inputs, float** outputs, int frames) {
        if (from (e) != nullptr)
            from (e)->process (inputs, outputs, frames);
    };
    effect.processDoubleReplacing = [] (AEffect* e, double** inputs, double** outputs, int frames) {
        if (from (e) != nullptr)
            from (e)->process (inputs, outputs, frames);
    };
    effect.process = effect.processReplacing;
    effect.numPrograms = 1;
    effect.numParams = parameterCount;
    // Chunks carry the whole component state, so the single program needs no data of its own. The
    // editor flag comes from the probe. Double precision is offered only when the processor
    // accepts 64-bit samples.
    effect.flags = effFlagsCanReplacing | effFlagsProgramChunks | (hasEditor ? effFlagsHasEditor : 0)
                 | (processor->canProcessSampleSize (kSample64) == kResultTrue ? effFlagsCanDoubleReplacing : 0);
    effect.object = this;
    effect.uniqueID = uniqueId;
    effect.version = vendorVersion;
    return true;
}

void Vst2Wrapper::shutDown()
{
    // The editor closes first because the controller made its view. Processing stops before the
    // connections break and before terminate. The host context goes last because both objects were
    // initialized with it.
    closeEditor();
    if (active)
        setActive (false);
    if (componentConnection && controllerConnection && componentConnection != controllerConnection)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }
    componentConnection = nullptr;
    controllerConnection = nullptr;
    if (controller)
    {
        controller->setComponentHandler (nullptr);
        if (separateController)
            controller->terminate();
    }
    if (component)
        component->terminate();
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
    hostContext.reset();
}

Vst2Wrapper* Vst2Wrapper::from (AEffect* e)
{
    return e == nullptr ? nullptr : static_cast<Vst2Wrapper*> (e->object);
}

void Vst2Wrapper::mapParameters (ParamID leftOut)
{
    // Hidden parameters are the processor's own business; the rest keep their index order, except
    // the bypass, which comes last so the plug-in's own parameters keep their numbers.
    const int32 count = std::max (0, controller->getParameterCount());
    // The array has a slot for every controller parameter, and parameterCount counts those kept.
    // Example: ids 10, 11 (a bypass) and 12 get indices 0, 2 and 1 by ID order 10, 12, 11, while
    // controllerIndex keeps 0, 2 and 1 for getParameterInfo.
    parameters = std::make_unique<Parameter[]> (size_t (count));
    for (const bool bypassPass : { false, true })
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo info {};
            if (controller->getParameterInfo (i, info) != kResultOk || (info.flags & ParameterInfo::kIsHidden) != 0
                || info.id == leftOut || ((info.flags & ParameterInfo::kIsBypass) != 0) != bypassPass)
                continue;
            Parameter& parameter = parameters[size_t (parameterCount++)];
            parameter.id = info.id;
            parameter.controllerIndex = i;
            parameter.value = float (controller->getParamNormalized (info.id));
        }
}

int Vst2Wrapper::indexOf (ParamID id) const
{
    for (int i = 0; i < parameterCount; ++i)
        if (parameters[size_t (i)].id == id)
            return i;
    return -1;
}

void Vst2Wrapper::flushToController()
{
    for (int i = 0; i < parameterCount; ++i)
    {
        Parameter& parameter = parameters[size_t (i)];
        // exchange reads and clears the flag in one step. A host value set in the meantime raises
        // the flag again and goes out on the next flush instead of being lost.
        if (parameter.pendingForController.exchange (false))
            controller->setParamNormalized (parameter.id, parameter.value);
    }
}

void Vst2Wrapper::refreshFromController()
{
    for (int i = 0; i < parameterCount; ++i)
    {
        Parameter& parameter = parameters[size_t (i)];
        // Pending host values would overwrite the state just loaded, so they are dropped and every
        // value is read back from the controller.
        parameter.pendingForAudio = false;
        parameter.pendingForController = false;
        parameter.value = float (controller->getParamNormalized (parameter.id));
    }
}

bool Vst2Wrapper::setArrangement (int inputChannels, int outputChannels)
{
    // Refused while active, when the bus layout may not change. numInputs and numOutputs change
    // only when the processor answers kResultTrue.
    if (active || inputChannels < 1 || inputChannels > maxChannels || outputChannels < 1 || outputChannels > maxChannels)
        return false;
    SpeakerArrangement input = arrangementFor (inputChannels);
    SpeakerArrangement output = arrangementFor (outputChannels);
    if (processor->setBusArrangements (&input, 1, &output, 1) != kResultTrue)
        return false;
    effect.numInputs = inputChannels;
    effect.numOutputs = outputChannels;
    return true;
}

void Vst2Wrapper::setActive (bool on)
{
    if (on == active)
        return;
    if (on)
    {
        // The sample rate, block size and precision that dispatch set while inactive reach the
        // processor here; going down reverses the order.
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
    }
    else
    {
        processor->setProcessing (false);
        component->setActive (false);
    }
    active = on;
}

template <typename Sample>
void Vst2Wrapper::process (Sample** inputs, Sample** outputs, int frames)
{
    constexpr int32 sampleSize = sizeof (Sample) == sizeof (double) ? kSample64 : kSample32;
    if (inputs == nullptr || outputs == nullptr || frames <= 0)
        return;
    // Not resumed, or asked for the other precision than the one set up: silence, and the
    // pending values wait for a block that runs.
    if (!active || setup.symbolicSampleSize != sampleSize)
    {
        for (int c = 0; c < effect.numOutputs; ++c)
            std::fill (outputs[c], outputs[c] + frames, Sample (0));
        return;
    }
    // Pending values go into the first part only, at sample offset 0. inputChanges is cleared
    // after each process call, so later parts carry none.
    inputChanges->clear();
    for (int i = 0; i < parameterCount; ++i)
    {
        Parameter& parameter = parameters[size_t (i)];
        if (parameter.pendingForAudio.exchange (false))
            inputChanges->add (parameter.id, 0, parameter.value);
    }
    for (int done = 0; done < frames;)
    {
        // Example: 1000 frames with maxSamplesPerBlock 512 run as parts of 512 and 488, each with
        // its channel pointers advanced by done.
        const int part = std::min (frames - done, int (setup.maxSamplesPerBlock));
        Sample* in[maxChannels] {};
        Sample* out[maxChannels] {};
        for (int c = 0; c < effect.numInputs; ++c)
            in[c] = inputs[c] + done;
        for (int c = 0; c < effect.numOutputs; ++c)
            out[c] = outputs[c] + done;
        AudioBusBuffers inputBus {};
        AudioBusBuffers outputBus {};
        inputBus.numChannels = effect.numInputs;
        outputBus.numChannels = effect.numOutputs;
        if constexpr (sampleSize == kSample64)
        {
            inputBus.channelBuffers64 = in;
            outputBus.channelBuffers64 = out;
        }
        else
        {
            inputBus.channelBuffers32 = in;
            outputBus.channelBuffers32 = out;
        }
        ProcessData data;
        data.processMode = setup.processMode;
        data.symbolicSampleSize = sampleSize;
        data.numSamples = part;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = inputChanges.get();
        data.outputParameterChanges = outputChanges.get();
        outputChanges->clear();
        processor->process (data);
        inputChanges->clear();
        done += part;
    }
}

VstIntPtr Vst2Wrapper::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // Host values reach the controller before any opcode that might read them, such as a display
    // text.
    if (!isAudioThreadOpcode (opcode))
        flushToController();
    switch (opcode)
    {
        case effClose:
            // The wrapper, its effect included, no longer exists after this line, so the case
            // returns without touching any member.
            delete this;
            return 1;
        case effGetProgram:
        case effSetProgram:
            return 0;
        case effGetProgramName:
        case effGetProgramNameIndexed:
            if (ptr == nullptr || (opcode == effGetProgramNameIndexed && index != 0))
                return 0;
            Vst2Text::copyUtf8 ("Default", static_cast<char*> (ptr), Vst2Text::programNameSize);
            return 1;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            return parameterText (opcode, index, static_cast<char*> (ptr));
        case Vst2Extensions::effGetParameterProperties:
            return parameterProperties (index, static_cast<Vst2Extensions::ParameterProperties*> (ptr));
        case Vst2Extensions::effGetTailSize:
        {
            // 0 would leave the tail to the host's guess; 1 says there is none.
            const uint32 tail = processor->getTailSamples();
            // Tails above 0x7FFFFFFF, the SDK's infinite tail among them, are cut to that value so
            // a 32-bit VstIntPtr stays positive.
            return tail == kNoTail ? 1 : VstIntPtr (std::min<uint32> (tail, 0x7FFFFFFF));
        }
        case effCanBeAutomated:
        {
            ParameterInfo info {};
            return index >= 0 && index < parameterCount
                && controller->getParameterInfo (parameters[size_t (index)].controllerIndex, info) == kResultOk
                && (info.flags & ParameterInfo::kCanAutomate) != 0;
        }
        case effString2Parameter:
            return parameterFromText (index, static_cast<const char*> (ptr));
        case effSetSampleRate:
            // !(opt > 0.0f) also refuses NaN. The rate, block size and precision change only while
            // inactive, and setActive passes them on.
            if (active || !(opt > 0.0f))
                return 0;
            setup.sampleRate = opt;
            return 1;
        case effSetBlockSize:
            if (active || value <= 0 || value > (1 << 20))
                return 0;
            setup.maxSamplesPerBlock = int32 (value);
            return 1;
        case effMainsChanged:
            setActive (value != 0);
            return 1;
        case effSetProcessPrecision:
            if (active || (value != kVstProcessPrecision32 && value != kVstProcessPrecision64))
                return 0;
            // Double precision is accepted only when the processor can run it, so process never
            // hands it a precision it refused.
            if (value == kVstProcessPrecision64 && processor->canProcessSampleSize (kSample64) != kResultTrue)
                return 0;
            setup.symbolicSampleSize = value == kVstProcessPrecision64 ? kSample64 : kSample32;
            return 1;
        case effSetSpeakerArrangement:
        {
            // The input arrangement arrives as a pointer in value. Only the channel counts are
            // used, and setArrangement refuses any count other than 1 or 2.
            const auto* inputs = reinterpret_cast<const VstSpeakerArrangement*> (value);
            const auto* outputs = static_cast<const VstSpeakerArrangement*> (ptr);
            if (inputs == nullptr || outputs == nullptr)
                return 0;
            return setArrangement (inputs->numChannels, outputs->numChannels);
        }
        case effGetChunk:
            return getChunk (static_cast<void**> (ptr));
        case effSetChunk:
            return setChunk (ptr, value);
        case effEditGetRect:
            return editorRectangle (static_cast<ERect**> (ptr));
        case effEditOpen:
            return openEditor (ptr);
        case effEditClose:
            closeEditor();
            return 1;
        case Vst2Extensions::effEditKeyDown:
        case Vst2Extensions::effEditKeyUp:
            return editorKey (opcode == Vst2Extensions::effEditKeyDown, index, value, opt);
        case effEditIdle:
            // Run-loop handlers are served first, then any host values set since the last opcode
            // reach the controller.
            frame.idle();
            flushToController();
            return 1;
        case effGetEffectName:
        case effGetProductString:
        case effGetVendorString:
            if (ptr == nullptr)
                return 0;
            Vst2Text::copyUtf8 (opcode == effGetVendorString ? vendorName : effectName, static_cast<char*> (ptr), Vst2Text::stringSize);
            return 1;
        case effGetVendorVersion:
            return vendorVersion;
        case effGetPlugCategory:
            return kPlugCategEffect;
        case effGetVstVersion:
            return kVstVersion;
        default:
            return 0;
    }
}

VstIntPtr Vst2Wrapper::parameterText (int opcode, int index, char* text)
{
    if (text == nullptr || index < 0 || index >= parameterCount)
        return 0;
    const Parameter& parameter = parameters[size_t (index)];
    ParameterInfo info {};
    if (controller->getParameterInfo (parameter.controllerIndex, info) != kResultOk)
        return 0;
    if (opcode == effGetParamName)
    {
        Vst2Text::copyUtf16 (info.title, text, Vst2Text::parameterNameSize);
        return 1;
    }
    if (opcode == effGetParamLabel)
    {
        Vst2Text::copyUtf16 (info.units, text, Vst2Text::parameterSize);
        return 1;
    }
    // The display text is made from the wrapper's own value, which holds the host's latest
    // setting.
    String128 display {};
    if (controller->getParamStringByValue (parameter.id, parameter.value, display) != kResultOk)
        return 0;
    display[127] = 0;
    // The unit is cut because the host shows it from the label, and the display gets only 8 bytes.
    dropUnit (display, info.units);
    Vst2Text::copyUtf16 (display, text, Vst2Text::parameterSize);
    return 1;
}

VstIntPtr Vst2Wrapper::parameterFromText (int index, const char* text)
{
    if (text == nullptr || index < 0 || index >= parameterCount)
        return 0;
    String typed (text);
    typed.toWideString (kCP_Utf8);
    ParamValue parsed = 0;
    Parameter& parameter = parameters[size_t (index)];
    // The controller reads its own texts back, the display's start without the unit too.
    if (controller->getParamValueByString (parameter.id, const_cast<TChar*> (typed.text16()), parsed) != kResultOk)
        return 0;
    parameter.value = float (std::clamp (parsed, 0.0, 1.0));
    parameter.pendingForAudio = true;
    // The controller gets the value directly and the audio side through the flag.
    // pendingForController stays clear because the controller already has the value.
    controller->setParamNormalized (parameter.id, parameter.value);
    return 1;
}

VstIntPtr Vst2Wrapper::parameterProperties (int index, Vst2Extensions::ParameterProperties* properties)
{
    if (properties == nullptr || index < 0 || index >= parameterCount)
        return 0;
    ParameterInfo info {};
    if (controller->getParameterInfo (parameters[size_t (index)].controllerIndex, info) != kResultOk)
        return 0;
    *properties = {};
    Vst2Text::copyUtf16 (info.title, properties->label, Vst2Extensions::labelSize);
    Vst2Text::copyUtf16 (info.shortTitle[0] != 0 ? info.shortTitle : info.title, properties->shortLabel,
                         Vst2Extensions::shortLabelSize);
    // Only what the controller says: a switch, or whole steps; continuous values get no step.
    if (info.stepCount == 1)
        properties->flags = Vst2Extensions::parameterIsSwitch;
    else if (info.stepCount > 1)
    {
        properties->flags = Vst2Extensions::parameterUsesIntegerMinMax | Vst2Extensions::parameterUsesIntStep;
        // Example: stepCount 4 gives integer values 0 to 4 in steps of 1. minInteger stays 0 from
        // the zeroed record.
        properties->maxInteger = info.stepCount;
        properties->stepInteger = 1;
        properties->largeStepInteger = 1;
    }
    return 1;
}

VstIntPtr Vst2Wrapper::getChunk (void** data)
{
    if (data == nullptr)
        return 0;
    MemoryStream stream;
    if (component->getState (&stream) != kResultOk || stream.getSize() <= 0)
        return 0;
    // The bytes are copied into the member chunk because the host reads them after this call
    // returns.
    chunk.assign (stream.getData(), stream.getData() + stream.getSize());
    *data = chunk.data();
    return VstIntPtr (chunk.size());
}

VstIntPtr Vst2Wrapper::setChunk (const void* data, VstIntPtr size)
{
    if (data == nullptr || size <= 0)
        return 0;
    MemoryStream stream (const_cast<void*> (data), TSize (size));
    if (component->setState (&stream) != kResultOk)
        return 0;
    // The stream is rewound after the component reads it, so the controller reads the same state
    // from its start.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
    refreshFromController();
    return 1;
}

VstIntPtr Vst2Wrapper::editorRectangle (ERect** rect)
{
    if (rect == nullptr)
        return 0;
    // The view is made here when the host asks for its size before opening, and openEditor then
    // reuses it.
    if (!view)
        view = owned (controller->createView (ViewType::kEditor));
    ViewRect size;
    if (!view || view->getSize (&size) != kResultOk)
        return 0;
    // ERect is top, left, bottom, right, so from origin 0 the bottom is the height and the right
    // is the width, each narrowed to short.
    editorRect = { 0, 0, short (size.getHeight()), short (size.getWidth()) };
    *rect = &editorRect;
    return 1;
}

VstIntPtr Vst2Wrapper::openEditor (void* window)
{
    if (window == nullptr || editorOpen)
        return 0;
    if (!view)
        view = owned (controller->createView (ViewType::kEditor));
    if (!view || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return 0;
    // The frame is set before attached, so the view can register run-loop handlers and ask for a
    // resize while attaching. A failed attach takes the frame away again.
    view->setFrame (&frame);
    if (view->attached (window, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        view->setFrame (nullptr);
        return 0;
    }
    editorOpen = true;
    return 1;
}

VstIntPtr Vst2Wrapper::editorKey (bool down, int character, VstIntPtr virtualKey, float modifiers)
{
    // Each value is range-checked before the narrowing casts below; the negated comparison also
    // refuses a NaN modifier.
    if (!view || !editorOpen || character < 0 || character > 0xFFFF || virtualKey < 0 || virtualKey > 0x7FFF
        || !(modifiers >= 0.0f && modifiers <= 0x7FFF))
        return 0;
    const auto key = char16 (character);
    const auto code = int16 (virtualKey), held = int16 (modifiers);
    return (down ? view->onKeyDown (key, code, held) : view->onKeyUp (key, code, held)) == kResultTrue;
}

void Vst2Wrapper::closeEditor()
{
    if (view && editorOpen)
    {
        // removed is called only for an attached view. The view is released in any case, and clear
        // drops the run-loop registrations it left behind.
        view->removed();
        view->setFrame (nullptr);
    }
    editorOpen = false;
    view = nullptr;
    frame.clear();
}

// Ids without a VST2 index are refused, so the host hears only of parameters it can address.
tresult Vst2Wrapper::tellHost (int opcode, ParamID id)
{
    const int index = indexOf (id);
    if (index < 0)
        return kInvalidArgument;
    host (&effect, opcode, index, 0, nullptr, 0.0f);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::beginEdit (ParamID id)
{
    return tellHost (audioMasterBeginEdit, id);
}

tresult PLUGIN_API Vst2Wrapper::performEdit (ParamID id, ParamValue value)
{
    const int index = indexOf (id);
    if (index < 0)
        return kInvalidArgument;
    Parameter& parameter = parameters[size_t (index)];
    parameter.value = float (std::clamp (value, 0.0, 1.0));
    // Only the audio side is flagged, since the edit came from the controller. The host gets the
    // clamped value.
    parameter.pendingForAudio = true;
    host (&effect, audioMasterAutomate, index, 0, nullptr, parameter.value);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit (ParamID id)
{
    return tellHost (audioMasterEndEdit, id);
}

tresult PLUGIN_API Vst2Wrapper::restartComponent (int32 flags)
{
    if ((flags & kParamValuesChanged) != 0)
        refreshFromController();
    // The flag on which VST3 hosts read latency and tail again: a VST2 host learns of both
    // through the I/O change, and reads the tail with effGetTailSize.
    if ((flags & kLatencyChanged) != 0)
    {
        // initialDelay takes the new latency, cut to fit an int, before the host is told to read
        // it again.
        effect.initialDelay = int (std::min<uint32> (processor->getLatencySamples(), 0x7FFFFFFF));
        host (&effect, Vst2Extensions::audioMasterIOChanged, 0, 0, nullptr, 0.0f);
    }
    return kResultOk;
}
