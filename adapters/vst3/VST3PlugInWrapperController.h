#pragma once

#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "adapters/vst3/VST3RestartRequests.h"
#include "containers/Observer.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>

namespace VST3PlugInWrapper
{
/**
    The VST3 edit controller of the plug-in: publishes the host parameters, learns the processor's
    application from the connection message, keeps the core's current program in step with the
    values the host sets, and asks the host to restart when a whole program has changed the
    values or latency and tail have changed. Main thread. The application is borrowed from the
    processor and followed only while that processor's host handler is alive.

    Restarts are asked for wherever the change happens, and made, merged into one, only between
    host calls: at the start of the next host call this controller takes, on a tick of the run
    loop the host lends (its context or the factory's), or on an open editor's idle tick.
*/
class Controller : public Steinberg::Vst::EditController, public Observer
{
public:
    Controller();
    ~Controller() override;

    static Steinberg::FUnknown* create (void* context);

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    /** The base reads its list unchecked; an index out of range gives 2. */
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    /** A core parameter's value as the core shows it, with its unit ("+9.00 dB", "Stereo"); the
        bypass as "Off" or "On". */
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    /** A typed text read as the core reads it; the texts getParamStringByValue gives read back. */
    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                         Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

    /** setParamNormalized for calls from inside the plug-in, which may come in the middle of a
        host call: restarts asked for wait. */
    Steinberg::tresult setValue (Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);

    /** Keeps the application and publishes its visible core parameters, each once. */
    void setAudioApplication (AudioApplication* newApplication);
    /** The application while its processor is alive; null otherwise. */
    AudioApplication* getAudioApplication() const;

    /** Asks for a restart with these flags (kLatencyChanged: the host reads latency and tail
        again), made later, between host calls. */
    void askRestart (Steinberg::int32 flags) { restarts.ask (flags); }
    /** Makes the restart asked for, if any: only where no host call is under way. */
    void makeAskedRestarts() { restarts.makeAsked(); }

    /** Called by the processor's host handler when the processor leaves. */
    void forgetProcessor (const Processor::HostHandler* leaving);

    void onObservableEvent (Observable* source, Event& event) override;

private:
    AudioApplication* application = nullptr;
    Processor::HostHandler* hostHandler = nullptr;
    VST3RestartRequests restarts;
    // The bypass's texts, read back as the core reads its own toggles'.
    const std::unique_ptr<AudioApplicationParameter> bypassTexts;

    void addFixedParameters();
    /** The parameter whose texts a host parameter shows: a core parameter, or the bypass's;
        null for "Reserved" and, before the connection, for core parameters. */
    const AudioApplicationParameter* textsOf (Steinberg::Vst::ParamID tag) const;
    void unlinkProcessor();
    /** The parameter objects take the current program's values; when one changed, the host is
        asked to read them again. */
    void followProgram();
    /** The restart asked for, less a latency and tail the host knows already. */
    void restart (Steinberg::int32 flags);
};
}
