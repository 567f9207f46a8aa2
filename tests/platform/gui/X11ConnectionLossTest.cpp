#include "platform/gui/CFrame.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include <X11/Xlib.h>

extern char** environ;

using namespace VSTGUI;

namespace
{
// An X server of the test's own, which it can take away under an open frame. It picks a free
// display number itself and writes it to descriptor 3 once it takes connections.
class PrivateServer
{
public:
    PrivateServer()
    {
        int ends[2];
        if (pipe2 (ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], 3);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        char* arguments[] = { const_cast<char*> ("Xvfb"), const_cast<char*> ("-displayfd"), const_cast<char*> ("3"),
                              const_cast<char*> ("-nolisten"), const_cast<char*> ("tcp"), nullptr };
        if (posix_spawnp (&process, "Xvfb", &actions, nullptr, arguments, environ) != 0)
            process = 0;
        posix_spawn_file_actions_destroy (&actions);
        close (ends[1]);
        if (process != 0)
            name = readDisplayNumber (ends[0]);
        close (ends[0]);
    }

    ~PrivateServer()    { stop(); }

    bool isRunning() const              { return process != 0 && ! name.empty(); }
    const std::string& getName() const  { return name; }

    void stop()
    {
        if (process == 0)
            return;
        kill (process, SIGKILL);
        int status = 0;
        waitpid (process, &status, 0);
        process = 0;
    }

private:
    static std::string readDisplayNumber (int fd)
    {
        std::string number;
        pollfd ready { fd, POLLIN, 0 };
        char digit = 0;
        while (poll (&ready, 1, 20000) > 0 && read (fd, &digit, 1) == 1 && digit != '\n')
            number += digit;
        return number.empty() || digit != '\n' ? std::string() : ":" + number;
    }

    pid_t process = 0;
    std::string name;
};

// The host's side of a lost server: its own handlers, which must still get its own connection's
// error while ours are installed, and never ours.
Display* hostDisplay = nullptr;
int hostErrors = 0;
int hostExits = 0;
int hostHandler (Display* display)
{
    if (display == hostDisplay)
        ++hostErrors;
    return 0;
}
void hostExitHandler (Display*, void*)
{
    ++hostExits;
}

// Points DISPLAY at a server for as long as it lives: the frame opens its own connection there.
class DisplayVariable
{
public:
    explicit DisplayVariable (const std::string& name)
    {
        if (const char* value = std::getenv ("DISPLAY"))
            previous = value;
        setenv ("DISPLAY", name.c_str(), 1);
    }
    ~DisplayVariable()
    {
        if (previous.empty())
            unsetenv ("DISPLAY");
        else
            setenv ("DISPLAY", previous.c_str(), 1);
    }

private:
    std::string previous;
};
}

TEST (X11ConnectionLoss, ALostServerClosesTheFrameAndNotTheProcess)
{
    PrivateServer server;
    ASSERT_TRUE (server.isRunning());
    hostDisplay = XOpenDisplay (server.getName().c_str());
    ASSERT_NE (hostDisplay, nullptr);
    const XIOErrorHandler handlerBefore = XSetIOErrorHandler (hostHandler);
    XSetIOErrorExitHandler (hostDisplay, hostExitHandler, nullptr);
    const Window parent = XCreateSimpleWindow (hostDisplay, DefaultRootWindow (hostDisplay), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow (hostDisplay, parent);
    XSync (hostDisplay, False);

    TestRunLoop runLoop;
    auto* frame = new CFrame (CRect (0, 0, 120, 80), nullptr);
    {
        DisplayVariable onServer (server.getName());
        ASSERT_TRUE (frame->open (reinterpret_cast<void*> (uintptr_t (parent))));
    }
    frame->invalidRect (CRect (0, 0, 120, 80));
    runLoop.turn (10);

    server.stop();
    for (int turn = 0; turn < 100 && frame->isOpen(); ++turn)
        runLoop.turn (10);

    EXPECT_FALSE (frame->isOpen());
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ (runLoop.timerCount(), 0u);
    EXPECT_EQ (hostErrors, 0);
    frame->close();

    // The host's own connection still reaches the host's handlers.
    XSync (hostDisplay, False);
    EXPECT_EQ (hostErrors, 1);
    EXPECT_EQ (hostExits, 1);
    XCloseDisplay (hostDisplay);
    hostDisplay = nullptr;

    // With no frame left, the host's handler is the process's handler again.
    EXPECT_EQ (XSetIOErrorHandler (handlerBefore), hostHandler);
}
