#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/IRunLoop.h"

namespace VSTGUI
{
/** The message a timer sends to its target on every tick. */
extern const IdStringPtr kMsgTimer; // "timer fired"

/**
    A repeating timer on the current run loop that notifies its target with "timer fired". It
    runs only while a run loop is current when it starts.
*/
class CVSTGUITimer : public CBaseObject, private IRunLoop::ITimerHandler
{
public:
    CVSTGUITimer (CBaseObject* target, uint32 periodMilliseconds = 100, bool doStart = false);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool isRunning() const                  { return runLoop != nullptr; }
    /** Restarts a running timer with the new period. */
    bool setFireTime (uint32 periodMilliseconds);
    uint32 getFireTime() const              { return period; }

private:
    void onTimer() override;

    CBaseObject* target;
    uint32 period;
    IRunLoop* runLoop = nullptr;
};

} // namespace VSTGUI
