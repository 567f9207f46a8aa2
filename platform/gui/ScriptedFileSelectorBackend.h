#pragma once

#include "platform/gui/IFileSelectorBackend.h"

namespace VSTGUI
{
/**
    A file selector backend that shows nothing and answers as told, a number of run-loop timer
    turns after it starts: for tests.
*/
class ScriptedFileSelectorBackend : public IFileSelectorBackend, private IRunLoop::ITimerHandler
{
public:
    /** Answers path after turns timer ticks; an empty path cancels. */
    ScriptedFileSelectorBackend (std::string path, int turns);
    ~ScriptedFileSelectorBackend() override;

    bool start (const FileSelectorRequest& request, IRunLoop& runLoop, Answer answer) override;
    void cancel() override;

    /** The request of the last start of any scripted backend. */
    static const FileSelectorRequest& lastRequest();

private:
    void onTimer() override;

    std::string path;
    int turnsLeft;
    IRunLoop* runLoop = nullptr;
    Answer answer;
};

} // namespace VSTGUI
