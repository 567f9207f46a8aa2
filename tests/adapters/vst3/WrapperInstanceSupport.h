#pragma once

#include "adapters/vst3/VST3PlugInWrapperController.h"
#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "editors/framework/GUIEditorMaster.h"
#include "platform/vst3/VST3HostObject.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <memory>
#include <string>
#include <vector>

namespace wrapper
{
/** A product code of four letters, as the real product's. */
constexpr int32_t productCode = ('V' << 24) | ('L' << 16) | ('T' << 8) | 'O';

/** Parameters 0 gain, 1 meter (read-only), 2 hidden, 3 mix; doubles its input, counts resets
    and applied programs, and reports a tail of a tenth of a second at each new rate. */
class TestCore : public AudioApplicationCore
{
public:
    explicit TestCore (const AudioApplicationDescriptor& product);

    void process (const float* const* inputs, float* const* outputs, int numInputs, int numOutputs, int frames) override;
    void processDouble (const double* const* inputs, double* const* outputs, int numInputs, int numOutputs, int frames) override;

    int blocks = 0;
    int resets = 0;
    int programsApplied = 0;
    std::vector<std::string> changes;

protected:
    void parameterChanged (int index, float value) override;
    void resetState() override { ++resets; }
    void sampleRateChanged (float rate) override { setTailLength (static_cast<int> (rate / 10.0f)); }
    void programChanged (const Program&) override { ++programsApplied; }
};

/** A component handler that writes down every call. */
class RecordingHandler : public VST3HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    std::vector<std::string> calls;
};

/** A host context that lends its run loop, as Linux hosts do without an editor: the test ticks
    its timers. Messages come from the SDK's host application. */
class LendingHost : public Steinberg::Linux::IRunLoop
{
public:
    virtual ~LendingHost() = default;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** Fires every timer once. */
    void tick();
    int timerCount() const { return static_cast<int> (timers.size()); }

private:
    Steinberg::Vst::HostApplication application;
    std::vector<Steinberg::IPtr<Steinberg::Linux::ITimerHandler>> timers;
};

/** A stream over bytes that delivers at most `step` bytes a read and can fail after `failAfter`. */
class ScriptedStream : public VST3HostObject<Steinberg::IBStream>
{
public:
    explicit ScriptedStream (std::string content, int step = 1 << 30, long failAfter = -1);

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    std::string bytes;
    size_t position = 0;
    int step;
    long failAfter;
    long writeLimit = -1;
};

/** One plug-in instance as a host builds it: processor and controller, initialised and connected. */
struct Instance
{
    /** editor: the application's editor master, or none; context: what both sides are
        initialised with, the SDK's host application by default. */
    explicit Instance (int inputs = 2, int outputs = 2, std::unique_ptr<GUIEditorMaster> editor = nullptr,
                       Steinberg::FUnknown* context = nullptr);
    ~Instance();

    void connect();
    /** The restarts the host was asked for since the calls were last cleared. */
    std::vector<std::string> restarts() const;

    Steinberg::Vst::HostApplication host;
    RecordingHandler handler;
    TestCore* core = nullptr;
    VST3PlugInWrapper::Processor* processor = nullptr;
    VST3PlugInWrapper::Controller* controller = nullptr;
};
}
