#pragma once

#include "adapters/vst3/VST3HostRunLoop.h"

#include <functional>
#include <memory>

/**
    The restarts a controller asks of its host (IComponentHandler::restartComponent), made where
    every host can take them: on its UI thread, after the host call during which they were asked
    has returned. Requests until then merge into one restart with all their flags.

    @code
        VST3RestartRequests restarts ([this] (int32 flags) { componentHandler->restartComponent (flags); });
        restarts.ask (Steinberg::Vst::kLatencyChanged);   // in any call, a host's set-up call too
        restarts.makeAsked();                              // between host calls only
    @endcode

    The owner calls makeAsked() where it knows that no host call is under way (the start of a
    host call it takes, an editor's idle tick); a run loop lent by the host ticks it as well.
    Main thread only.
*/
class VST3RestartRequests : private VSTGUI::IRunLoop::ITimerHandler
{
public:
    /** make receives the merged flags of one restart. */
    explicit VST3RestartRequests (std::function<void (Steinberg::int32 flags)> make);
    ~VST3RestartRequests() override;

    VST3RestartRequests (const VST3RestartRequests&) = delete;
    VST3RestartRequests& operator= (const VST3RestartRequests&) = delete;

    /** The host's run loop whose timer makes the restarts asked for; null for none. */
    void tickOn (Steinberg::Linux::IRunLoop* runLoop);

    void ask (Steinberg::int32 flags) { asked |= flags; }
    /** One restart with every flag asked for since the last one; nothing when none was asked. */
    void makeAsked();
    /** Forgets what was asked: the host that was asked is gone. */
    void clear() { asked = 0; }

    /** How often the run loop's timer looks for requests. */
    static constexpr VSTGUI::uint32 tickInterval = 50;

private:
    void onTimer() override { makeAsked(); }

    std::function<void (Steinberg::int32)> make;
    Steinberg::int32 asked = 0;
    Steinberg::Linux::IRunLoop* hostRunLoop = nullptr;
    std::unique_ptr<VST3HostRunLoop> ticking;
};
