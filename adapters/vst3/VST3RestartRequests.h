#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>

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
class VST3RestartRequests
{
public:
    /** make receives the merged flags of one restart. */
    explicit VST3RestartRequests (std::function<void (Steinberg::int32 flags)> make);
    ~VST3RestartRequests();

    VST3RestartRequests (const VST3RestartRequests&) = delete;
    VST3RestartRequests& operator= (const VST3RestartRequests&) = delete;

    /** The host's run loop whose timer makes the restarts asked for; null for none. */
    void tickOn (Steinberg::Linux::IRunLoop* runLoop);

    void ask (Steinberg::int32 flags) { asked |= flags; }
    /** One restart with every flag asked for since the last one; nothing when none was asked. */
    void makeAsked();
    Steinberg::int32 pending() const { return asked; }
    /** Forgets what was asked: the host that was asked is gone. */
    void clear() { asked = 0; }

    /** How often the run loop's timer looks for requests. */
    static constexpr Steinberg::Linux::TimerInterval tickInterval = 50;

private:
    class Tick;

    std::function<void (Steinberg::int32)> make;
    Steinberg::int32 asked = 0;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    Tick* tick = nullptr;
};
