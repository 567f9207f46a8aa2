#include "adapters/vst3/VST3RestartRequests.h"

#include <utility>

VST3RestartRequests::VST3RestartRequests (std::function<void (Steinberg::int32)> makeRestart) : make (std::move (makeRestart))
{
}

VST3RestartRequests::~VST3RestartRequests() = default;

void VST3RestartRequests::tickOn (Steinberg::Linux::IRunLoop* runLoop)
{
    if (runLoop == hostRunLoop)
        return;
    // Its timer goes with it.
    ticking.reset();
    hostRunLoop = runLoop;
    if (runLoop == nullptr)
        return;
    ticking = std::make_unique<VST3HostRunLoop> (*runLoop);
    if (! ticking->registerTimer (tickInterval, this))
    {
        ticking.reset();
        hostRunLoop = nullptr;
    }
}

void VST3RestartRequests::makeAsked()
{
    // Taken first: the host may call back into the plug-in from the restart.
    const Steinberg::int32 flags = std::exchange (asked, 0);
    if (flags != 0)
        make (flags);
}
