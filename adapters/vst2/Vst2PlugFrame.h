#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

/** The frame a wrapped editor view lives in. VST2 hosts have no run loop to lend, only the
    editor idle call, so this frame is the view's run loop: idle() serves the watched file
    descriptors and due timers without waiting. A resize request goes to the host first. */
class Vst2PlugFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    /** resizeHost asks the host for a new window size; false when it refuses. */
    explicit Vst2PlugFrame (std::function<bool (int width, int height)> resizeHost);
    virtual ~Vst2PlugFrame();

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    /** Serves ready descriptors and due timers, on the host's main thread. */
    void idle();
    /** Handlers still registered. */
    int handlerCount() const { return int (fdHandlers.size() + timers.size()); }
    /** Drops every registration a closed view left behind. */
    void clear();

    // Owned by the wrapper, which outlives the view's use of it.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct FdHandler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    std::function<bool (int, int)> resizeHost;
    std::vector<FdHandler> fdHandlers;
    std::vector<Timer> timers;
};
