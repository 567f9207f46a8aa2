#include "adapters/vst3/VST3RestartRequests.h"

#include <atomic>
#include <utility>

using namespace Steinberg;

/** The host's handle on the requests. The host may hold it past its unregistering (a tick in
    progress): then it is detached and does nothing. */
class VST3RestartRequests::Tick : public Linux::ITimerHandler
{
public:
    explicit Tick (VST3RestartRequests& requests) : owner (&requests) {}
    virtual ~Tick() = default;

    void detach() { owner = nullptr; }

    void PLUGIN_API onTimer() override
    {
        IPtr<Tick> keep (this);
        if (owner != nullptr)
            owner->makeAsked();
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        QUERY_INTERFACE (interfaceId, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, Linux::ITimerHandler)
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        const uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> references { 1 };
    VST3RestartRequests* owner;
};

VST3RestartRequests::VST3RestartRequests (std::function<void (int32)> makeRestart) : make (std::move (makeRestart))
{
}

VST3RestartRequests::~VST3RestartRequests()
{
    tickOn (nullptr);
}

void VST3RestartRequests::tickOn (Linux::IRunLoop* newRunLoop)
{
    if (newRunLoop == runLoop.get())
        return;
    if (tick != nullptr)
    {
        runLoop->unregisterTimer (tick);
        tick->detach();
        tick->release();
        tick = nullptr;
    }
    runLoop = newRunLoop;
    if (runLoop == nullptr)
        return;
    tick = new Tick (*this);
    if (runLoop->registerTimer (tick, tickInterval) != kResultOk)
    {
        tick->detach();
        tick->release();
        tick = nullptr;
        runLoop = nullptr;
    }
}

void VST3RestartRequests::makeAsked()
{
    // Taken first: the host may call back into the plug-in from the restart.
    const int32 flags = std::exchange (asked, 0);
    if (flags != 0)
        make (flags);
}
