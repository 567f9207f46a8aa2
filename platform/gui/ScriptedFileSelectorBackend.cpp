/*
 * A test backend: start registers a 10 ms timer and keeps the answer, and each tick counts down
 * turnsLeft. The last tick removes the timer and answers with the scripted path, or with a
 * cancellation when the path is empty. Every started request is copied into one static that is
 * shared by all instances.
 */
#include "platform/gui/ScriptedFileSelectorBackend.h"

namespace VSTGUI
{
namespace
{
FileSelectorRequest& lastStartedRequest()
{
    static FileSelectorRequest request;
    return request;
}
}

ScriptedFileSelectorBackend::ScriptedFileSelectorBackend (std::string answerPath, int turns)
    : path (std::move (answerPath)), turnsLeft (turns)
{
}

ScriptedFileSelectorBackend::~ScriptedFileSelectorBackend()
{
    cancel();
}

bool ScriptedFileSelectorBackend::start (const FileSelectorRequest& request, IRunLoop& loop, Answer whenDone)
{
    // Start fails when this backend is already running or the run loop refuses the timer, and the
    // stored request is then left as it was.
    if (runLoop != nullptr || ! loop.registerTimer (10, this))
        return false;
    lastStartedRequest() = request;
    runLoop = &loop;
    answer = std::move (whenDone);
    return true;
}

void ScriptedFileSelectorBackend::cancel()
{
    if (runLoop != nullptr)
        runLoop->unregisterTimer (this);
    runLoop = nullptr;
    answer = nullptr;
}

void ScriptedFileSelectorBackend::onTimer()
{
    // Example: turns 3 answers on the third tick, and turns 0 or 1 answer on the first.
    if (--turnsLeft > 0)
        return;
    // The answer is moved out and the timer removed before the call, so an answer that starts this
    // backend again finds it idle.
    Answer done = std::move (answer);
    cancel();
    if (done)
        done (path.empty() ? Outcome::kCancelled : Outcome::kChosen, path);
}

const FileSelectorRequest& ScriptedFileSelectorBackend::lastRequest()
{
    return lastStartedRequest();
}

} // namespace VSTGUI
