#pragma once

#include "platform/gui/IFileSelectorBackend.h"

#include <sys/types.h>

namespace VSTGUI
{
/**
    Shows the desktop's file dialog by running zenity or kdialog (the first found on PATH) as a
    child process. Titles, filters and names come from banks and users, so they go to the child
    as separate arguments and never through a shell. The chosen path is read from the child's
    output through the run loop; cancelling kills and reaps the child. A program that cannot be
    started, or that ends without showing its dialog, is reported as failed.
*/
class DialogProgramBackend : public IFileSelectorBackend, private IRunLoop::IEventHandler
{
public:
    /** Null when no dialog program is found. */
    static DialogProgramBackend* create();
    ~DialogProgramBackend() override;

    bool start (const FileSelectorRequest& request, IRunLoop& runLoop, Answer answer) override;
    void cancel() override;

    /** The argument vector for a program ("zenity" or "kdialog") and a request. */
    static std::vector<std::string> arguments (const std::string& program, const FileSelectorRequest& request);

private:
    explicit DialogProgramBackend (std::string programPath);
    void onEvent() override;
    void finish();

    std::string programPath;
    IRunLoop* runLoop = nullptr;
    Answer answer;
    pid_t child = -1;
    int output = -1;
    std::string received;
};

} // namespace VSTGUI
