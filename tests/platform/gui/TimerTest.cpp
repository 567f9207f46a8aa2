/*
 * Checks that a repeating timer delivers "timer fired" notifications to its target through a test
 * run loop, and that it cannot start when there is no run loop. Ticks counts those notifications
 * and stops the sending timer from inside notify once the count reaches stopAfter. The run loop's
 * timer count shows whether the timer is still registered.
 */
#include "platform/gui/CVSTGUITimer.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{
struct Ticks : CBaseObject
{
    CMessageResult notify (CBaseObject* sender, IdStringPtr message) override
    {
        if (! isSameMessage (message, "timer fired"))
            return kMessageUnknown;
        ++count;
        // A stopAfter of zero never stops the timer. Stopping from inside the notification is why
        // four turns of the loop give exactly two ticks.
        if (stopAfter > 0 && count == stopAfter)
            static_cast<CVSTGUITimer*> (sender)->stop();
        return kMessageNotified;
    }
    int count = 0;
    int stopAfter = 0;
};
}

TEST (Timer, TicksArriveAsTimerFiredUntilStopped)
{
    TestRunLoop runLoop;
    Ticks target;
    target.stopAfter = 2;
    auto* timer = new CVSTGUITimer (&target, 50, true);
    EXPECT_TRUE (timer->isRunning());
    EXPECT_EQ (runLoop.timerCount(), 1u);
    for (int turn = 0; turn < 4; ++turn)
        runLoop.fireTimers();
    EXPECT_EQ (target.count, 2);
    EXPECT_FALSE (timer->isRunning());
    EXPECT_EQ (runLoop.timerCount(), 0u);
    // The stopped timer starts again, and the test expects forget to take it off the run loop, so
    // the count returns to zero.
    EXPECT_TRUE (timer->start());
    timer->forget();
    EXPECT_EQ (runLoop.timerCount(), 0u);
}

TEST (Timer, NoRunLoopNoTimer)
{
    Ticks target;
    CVSTGUITimer timer (&target, 50);
    EXPECT_FALSE (timer.start());
    EXPECT_FALSE (timer.isRunning());
}
