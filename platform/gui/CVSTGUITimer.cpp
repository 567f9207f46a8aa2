/*
 * Wraps a run-loop timer registration: start records the current run loop only when registration
 * succeeds, stop unregisters it, and each tick notifies the target.
 */
#include "platform/gui/CVSTGUITimer.h"

namespace VSTGUI
{
const IdStringPtr kMsgTimer = "timer fired";

CVSTGUITimer::CVSTGUITimer (CBaseObject* timerTarget, uint32 periodMilliseconds, bool doStart)
    : target (timerTarget), period (periodMilliseconds)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    // Unregisters so the run loop is not left with a destroyed timer.
    stop();
}

bool CVSTGUITimer::start()
{
    // Already running: starting twice registers once.
    if (runLoop != nullptr)
        return true;
    IRunLoop* loop = IRunLoop::getCurrent();
    if (loop == nullptr || ! loop->registerTimer (period, this))
        return false;
    runLoop = loop;
    return true;
}

bool CVSTGUITimer::stop()
{
    if (runLoop == nullptr)
        return false;
    runLoop->unregisterTimer (this);
    runLoop = nullptr;
    return true;
}

bool CVSTGUITimer::setFireTime (uint32 periodMilliseconds)
{
    period = periodMilliseconds;
    // A stopped timer only keeps the period for its next start.
    if (runLoop == nullptr)
        return true;
    stop();
    return start();
}

void CVSTGUITimer::onTimer()
{
    // The target may stop and release this timer from its notification.
    SharedPointer<CVSTGUITimer> keep (this);
    if (target != nullptr)
        target->notify (this, kMsgTimer);
}

} // namespace VSTGUI
