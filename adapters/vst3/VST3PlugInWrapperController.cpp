/*
 * Links a VST3 edit controller to its processor's application. The link is made through an
 * "AudioProcessorConnected" message: the handler address must be recorded live in the registry,
 * and the application address must match that handler's processor. The controller then observes
 * the core and adds one parameter per visible program parameter, with its index as ID, beside
 * fixed bypass and reserved parameters. Host values go through setValue to both the core and the
 * parameter objects. When the core applies a program, followProgram copies the values back and
 * asks for a parameter restart. The link is dropped on terminate, on destruction, or when the
 * handler calls forgetProcessor.
 */
#include "adapters/vst3/VST3PlugInWrapperController.h"

#include "adapters/vst3/VST3InstanceRegistry.h"
#include "adapters/vst3/VST3PlugInWrapperHostHandler.h"
#include "adapters/vst3/VST3PlugInWrapperEditor.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "containers/Event.h"
#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/VST3Parameters.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
/** A UTF-16 title the SDK copies in; longer texts are cut. */
struct Title
{
    // At most 127 UTF-16 units are copied, and the buffer is always terminated. For example, a
    // 200-unit name keeps units 0 to 126 with buffer[127] = 0. A null conversion gives an empty
    // title.
    explicit Title (const ::String& text)
    {
        char16_t* units = ::String::toUTF16 (text);
        size_t i = 0;
        for (; units != nullptr && units[i] != 0 && i + 1 < 128; ++i)
            buffer[i] = static_cast<TChar> (units[i]);
        buffer[i] = 0;
        std::free (units);
    }

    TChar buffer[128] {};
};

// The smaller count, so every index below it is valid in both the core and the current program.
// For example, a core with 10 parameters and a program with 8 gives 8.
int programParameterCount (AudioApplicationCore& core)
{
    return std::min (core.getParameterCount(), core.getCurrentProgram().getParameterCount());
}
}

namespace VST3PlugInWrapper
{
Controller::Controller()
    : restarts ([this] (int32 flags) { restart (flags); }),
      bypassTexts (AudioApplicationParameter::createToggle ("Bypass VST3", 0, 0.0f))
{
    VST3InstanceRegistry::add (VST3InstanceRegistry::controllerKind, this);
}

Controller::~Controller()
{
    // The processor side is released while this controller is still recorded.
    unlinkProcessor();
    VST3InstanceRegistry::remove (VST3InstanceRegistry::controllerKind, this);
}

FUnknown* Controller::create (void*)
{
    return static_cast<IEditController*> (new Controller());
}

void Controller::addFixedParameters()
{
    // Bypass has one step, can be automated, and carries the bypass flag. Reserved is read-only.
    parameters.addParameter (STR16 ("Bypass VST3"), nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass,
                             bypassParameterId, 0);
    parameters.addParameter (STR16 ("Reserved"), nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, reservedParameterId, 0);
}

tresult PLUGIN_API Controller::initialize (FUnknown* context)
{
    const tresult result = EditController::initialize (context);
    if (result != kResultOk)
        return result;
    addFixedParameters();
    // A run loop the host lends while no editor is open: through this context or the factory's.
    FUnknownPtr<Linux::IRunLoop> runLoop (context);
    if (! runLoop)
        runLoop = FUnknownPtr<Linux::IRunLoop> (CPluginFactory::bundleHostContext().get());
    // The run loop may be null here.
    restarts.tickOn (runLoop);
    return kResultOk;
}

tresult PLUGIN_API Controller::terminate()
{
    // Reconnecting brings the application back, with its parameters.
    unlinkProcessor();
    // Ticking is stopped before the queued restarts are cleared.
    restarts.tickOn (nullptr);
    restarts.clear();
    EditController::terminate();
    return kResultOk;
}

AudioApplication* Controller::getAudioApplication() const
{
    // A stale handler pointer yields null once its record is gone, so application is only handed
    // out while its processor lives.
    if (hostHandler == nullptr || ! VST3InstanceRegistry::contains (VST3InstanceRegistry::hostHandlerKind, hostHandler))
        return nullptr;
    return application;
}

void Controller::unlinkProcessor()
{
    // The core and handler are only touched while the handler is live; otherwise the fields are
    // simply cleared.
    if (getAudioApplication() != nullptr)
    {
        application->getCore()->removeObserver (this);
        hostHandler->forgetController (this);
    }
    application = nullptr;
    hostHandler = nullptr;
}

void Controller::forgetProcessor (const Processor::HostHandler* leaving)
{
    // A handler other than the current one is ignored, so an older processor leaving does not cut
    // a newer link. The leaving handler is not called back.
    if (hostHandler != leaving)
        return;
    if (application != nullptr)
        application->getCore()->removeObserver (this);
    application = nullptr;
    hostHandler = nullptr;
}

void Controller::setAudioApplication (AudioApplication* newApplication)
{
    application = newApplication;
    AudioApplicationCore& core = *application->getCore();
    for (int i = 0; i < programParameterCount (core); ++i)
    {
        const AudioApplicationParameter* parameter = core.getParameter (i);
        const auto id = static_cast<ParamID> (i);
        // Hidden parameters are skipped but still use their index as ID, so IDs can have gaps:
        // with parameter 2 hidden, the IDs are 0, 1 and 3. IDs already present are skipped, so
        // reconnecting adds nothing twice.
        if (parameter->isHidden() || getParameterObject (id) != nullptr)
            continue;
        const Title title (parameter->getName());
        const Title units (parameter->getUnit());
        const int32 flags = parameter->isReadOnly() ? ParameterInfo::kIsReadOnly : ParameterInfo::kCanAutomate;
        if (Parameter* added = parameters.addParameter (title.buffer, units.buffer, 0, parameter->getDefaultValue(), flags, id, 0))
            added->setNormalized (core.getCurrentProgram().getParameterValue (i));
    }
}

tresult PLUGIN_API Controller::notify (IMessage* message)
{
    if (message == nullptr || message->getMessageID() == nullptr)
        return kInvalidArgument;
    // Any other message is accepted and ignored.
    if (std::strcmp (message->getMessageID(), "AudioProcessorConnected") == 0)
    {
        IAttributeList* attributes = message->getAttributes();
        int64 applicationAddress = 0;
        int64 handlerAddress = 0;
        if (attributes == nullptr || attributes->getInt ("AudioApplicationAddress", applicationAddress) != kResultOk
            || attributes->getInt ("HostHandlerAddress", handlerAddress) != kResultOk)
            return kResultFalse;
        // Only a live handler of this process, with the application it belongs to, is believed.
        auto* handler = reinterpret_cast<Processor::HostHandler*> (static_cast<intptr_t> (handlerAddress));
        // The address is only dereferenced after the registry confirms a live handler.
        if (! VST3InstanceRegistry::contains (VST3InstanceRegistry::hostHandlerKind, handler))
            return kResultFalse;
        auto* connected = &handler->getProcessor().getApplication();
        if (reinterpret_cast<intptr_t> (connected) != static_cast<intptr_t> (applicationAddress))
            return kResultFalse;
        // Switching to another handler first unlinks the previous one.
        if (hostHandler != handler)
            unlinkProcessor();
        hostHandler = handler;
        handler->setController (this);
        // Connected again to the same processor, the controller observes its core once.
        connected->getCore()->removeObserver (this);
        connected->getCore()->addObserver (this);
        setAudioApplication (connected);
        return kResultOk;
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::setComponentState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    // Asked for during the processor's restore, whose call has returned.
    makeAskedRestarts();
    AudioApplication* current = getAudioApplication();
    if (current == nullptr)
        return kResultFalse;
    AudioApplicationCore& core = *current->getCore();
    // Each program parameter is pushed through setValue, so the core and the controller hold the
    // same values.
    for (int i = 0; i < programParameterCount (core); ++i)
        setValue (static_cast<ParamID> (i), core.getCurrentProgram().getParameterValue (i));
    char flag = 0;
    int32 read = 0;
    // One byte must be readable, or the call fails. Its content is not used here.
    const tresult result = state->read (&flag, 1, &read);
    if (result != kResultOk)
        return result;
    if (read != 1)
        return kResultFalse;
    // The processor has read the same stream and kept its bypass only if the core took the state.
    setValue (bypassParameterId, hostHandler->getProcessor().isBypassed() ? 1.0 : 0.0);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParameterInfo (int32 paramIndex, ParameterInfo& info)
{
    // An index out of range gives null and is reported as an invalid argument.
    Parameter* parameter = VST3Parameters::byIndex (parameters, paramIndex);
    if (parameter == nullptr)
        return kInvalidArgument;
    info = parameter->getInfo();
    return kResultOk;
}

const AudioApplicationParameter* Controller::textsOf (ParamID tag) const
{
    // Only tags this controller has are resolved: bypass uses its own toggle, and program tags use
    // the core's parameter. Reserved and any other tag give null, so the base class formats them.
    if (parameters.getParameter (tag) == nullptr)
        return nullptr;
    if (tag == bypassParameterId)
        return bypassTexts.get();
    AudioApplication* current = getAudioApplication();
    if (current == nullptr || tag >= static_cast<uint32> (programParameterCount (*current->getCore())))
        return nullptr;
    return current->getCore()->getParameter (static_cast<int> (tag));
}

tresult PLUGIN_API Controller::getParamStringByValue (ParamID tag, ParamValue valueNormalized, String128 string)
{
    const AudioApplicationParameter* parameter = textsOf (tag);
    if (parameter == nullptr)
        return EditController::getParamStringByValue (tag, valueNormalized, string);
    if (string == nullptr || std::isnan (valueNormalized))
        return kInvalidArgument;
    const Title text (parameter->valueToTextWithUnit (static_cast<float> (std::clamp (valueNormalized, 0.0, 1.0))));
    // Copies all 128 units including the terminator, which is exactly a String128.
    std::copy (std::begin (text.buffer), std::end (text.buffer), string);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamValueByString (ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    const AudioApplicationParameter* parameter = textsOf (tag);
    if (parameter == nullptr)
        return EditController::getParamValueByString (tag, string, valueNormalized);
    if (string == nullptr)
        return kInvalidArgument;
    float value = 0.0f;
    // On failure, valueNormalized is left untouched.
    if (! parameter->textToValue (::String (reinterpret_cast<const char16_t*> (string)), value))
        return kResultFalse;
    valueNormalized = value;
    return kResultOk;
}

tresult PLUGIN_API Controller::setParamNormalized (ParamID tag, ParamValue value)
{
    // A host call: what was asked for before it has the host call that asked behind it.
    makeAskedRestarts();
    return setValue (tag, value);
}

tresult Controller::setValue (ParamID tag, ParamValue value)
{
    if (std::isnan (value))
        return kResultFalse;
    // Clamped, so 1.4 becomes 1.0. Only program-parameter tags reach the core; bypass and reserved
    // just update their parameter object.
    value = std::clamp (value, 0.0, 1.0);
    if (AudioApplication* current = getAudioApplication())
    {
        AudioApplicationCore& core = *current->getCore();
        if (tag < static_cast<uint32> (programParameterCount (core)))
            core.setParameter (static_cast<int> (tag), true, static_cast<float> (value));
    }
    Parameter* parameter = getParameterObject (tag);
    if (parameter == nullptr)
        return kResultFalse;
    parameter->setNormalized (value);
    return kResultOk;
}

IPlugView* PLUGIN_API Controller::createView (FIDString name)
{
    makeAskedRestarts();
    // Only the editor view type is served.
    if (name == nullptr || std::strcmp (name, ViewType::kEditor) != 0)
        return nullptr;
    AudioApplication* current = getAudioApplication();
    if (current == nullptr || current->getEditor() == nullptr)
        return nullptr;
    return new Editor (this, current->getEditor());
}

void Controller::restart (int32 flags)
{
    Processor* processor = getAudioApplication() != nullptr ? &hostHandler->getProcessor() : nullptr;
    // Latency and tail back at what the host knows, or read by it when it activated the
    // processor, need no restart.
    if ((flags & kLatencyChanged) != 0 && (processor == nullptr || ! processor->latencyOrTailUntold()))
        flags &= ~kLatencyChanged;
    // Without a component handler, these flags are dropped here.
    if (flags == 0 || componentHandler == nullptr)
        return;
    // processor is non-null here, because the latency flag only survives when it is. It is marked
    // as told before the host is asked to restart.
    if ((flags & kLatencyChanged) != 0)
        processor->latencyAndTailTold();
    componentHandler->restartComponent (flags);
}

void Controller::onObservableEvent (Observable*, Event& event)
{
    // Only program-applied events of the core are followed.
    if (event.hasName (AudioApplicationCore::eventName) && event.getType() == AudioApplicationCore::programAppliedEvent)
        followProgram();
}

void Controller::followProgram()
{
    AudioApplication* current = getAudioApplication();
    if (current == nullptr)
        return;
    AudioApplicationCore& core = *current->getCore();
    const int count = programParameterCount (core);
    bool changed = false;
    for (int32 i = 0; i < parameters.getParameterCount(); ++i)
    {
        Parameter* parameter = VST3Parameters::byIndex (parameters, i);
        if (parameter != nullptr && parameter->getInfo().id < static_cast<uint32> (count))
            changed = parameter->setNormalized (core.getCurrentProgram().getParameterValue (static_cast<int> (parameter->getInfo().id)))
                   || changed;
    }
    // One restart request covers the whole program.
    if (changed)
        askRestart (kParamValuesChanged);
}
}
