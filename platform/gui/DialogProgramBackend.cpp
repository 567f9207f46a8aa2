/*
 * Shows a file dialog by running an external program and turns how that program ends into an
 * answer. create searches PATH for zenity, then kdialog, and arguments builds the program's
 * argument list from a request. start spawns the child with stdin from /dev/null and stdout into a
 * non-blocking pipe that the run loop watches. onEvent drains the pipe into received until end of
 * file, and finish then unregisters, closes, reaps the child and calls the stored answer once.
 * cancel tears down the same state without calling the answer, and the destructor calls cancel, so
 * a running child is killed with the backend.
 */
#include "platform/gui/DialogProgramBackend.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets this process's environment unchanged through posix_spawn, which is where the
// dialog programs find their display settings.
extern char** environ;

namespace VSTGUI
{
namespace
{
// "*.wav *.aif": the extensions as the dialog programs' glob patterns.
std::string globPatterns (const std::vector<CFileExtension>& extensions)
{
    std::string patterns;
    for (const CFileExtension& extension : extensions)
    {
        // The space goes only between patterns, so one extension gives "*.wav" with no trailing
        // space, and no extensions give an empty string.
        if (! patterns.empty())
            patterns += ' ';
        patterns.append ("*.").append (extension.extension);
    }
    return patterns;
}

// Returns the first absolute PATH folder's entry of that name that is a regular file with execute
// permission, or an empty string when PATH is unset or no folder has it.
std::string findOnPath (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};
    std::string folders (path);
    size_t start = 0;
    // Using "<=" visits the last entry even when it is empty after a final colon. For
    // "/usr/bin:/bin" the loop checks "/usr/bin", then "/bin", then stops once start passes the
    // end.
    while (start <= folders.size())
    {
        size_t end = folders.find (':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr (start, end - start);
        // An empty entry would mean the working folder: never run a program from there.
        if (! folder.empty() && folder[0] == '/')
        {
            const std::string candidate = folder + "/" + name;
            struct stat info {};
            // stat follows symbolic links, so a link to an executable program counts as found.
            if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Everything after the last slash, or the whole string when there is none: "/usr/bin/zenity" gives
// "zenity".
std::string baseName (const std::string& path)
{
    const size_t slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// The folder with a trailing slash, plus the default name when saving: "/home/a" and "x.fxp" give
// "/home/a/x.fxp". With no folder, a save starts from the bare name.
std::string startPath (const FileSelectorRequest& request)
{
    std::string start = request.initialDirectory;
    if (! start.empty() && start.back() != '/')
        start += '/';
    if (request.style == FileSelectorRequest::kSelectSaveFile)
        start += request.defaultSaveName;
    return start;
}
}

// zenity wins when both are installed. The full path is kept, so spawning needs no PATH search.
DialogProgramBackend* DialogProgramBackend::create()
{
    for (const char* program : { "zenity", "kdialog" })
    {
        std::string found = findOnPath (program);
        if (! found.empty())
            return new DialogProgramBackend (found);
    }
    return nullptr;
}

DialogProgramBackend::DialogProgramBackend (std::string program) : programPath (std::move (program))
{
}

DialogProgramBackend::~DialogProgramBackend()
{
    cancel();
}

std::vector<std::string> DialogProgramBackend::arguments (const std::string& program, const FileSelectorRequest& request)
{
    // The program name is argv[0]; the rest depends on which program reads it.
    std::vector<std::string> args { program };
    const std::string start = startPath (request);
    // kdialog takes the mode as an option, followed by the start path and the filter as plain
    // arguments. It is given "." when there is no start path.
    if (program == "kdialog")
    {
        args.insert (args.end(), { "--title", request.title });
        if (request.style == FileSelectorRequest::kSelectDirectory)
            args.insert (args.end(), { "--getexistingdirectory", start.empty() ? "." : start });
        else
        {
            args.push_back (request.style == FileSelectorRequest::kSelectSaveFile ? "--getsavefilename" : "--getopenfilename");
            args.push_back (start.empty() ? "." : start);
            const std::string filter = globPatterns (request.extensions);
            if (! filter.empty())
                args.push_back (filter);
        }
        return args;
    }
    // zenity takes options joined to their values with "=", and it shows no filter when there are
    // no extensions.
    args.insert (args.end(), { "--file-selection", "--title=" + request.title });
    if (request.style == FileSelectorRequest::kSelectSaveFile)
        args.insert (args.end(), { "--save", "--confirm-overwrite" });
    if (request.style == FileSelectorRequest::kSelectDirectory)
        args.push_back ("--directory");
    if (! start.empty())
        args.push_back ("--filename=" + start);
    if (! request.extensions.empty())
    {
        const std::string& description = request.extensions.front().description;
        std::string filter ("--file-filter=");
        // Only the first extension's description labels the filter: "Audio | *.wav *.aif", or
        // "Files | *.wav" when that description is empty.
        filter.append (description.empty() ? std::string ("Files") : description).append (" | ").append (globPatterns (request.extensions));
        args.push_back (filter);
    }
    return args;
}

bool DialogProgramBackend::start (const FileSelectorRequest& request, IRunLoop& loop, Answer whenDone)
{
    // Only one child runs at a time; a second start is refused while the first is open.
    if (child > 0)
        return false;
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of other processes this process starts. The child's
    // stdout copy made by dup2 does not close on exec, so the child keeps it.
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return false;

    const std::vector<std::string> args = arguments (baseName (programPath), request);
    std::vector<char*> argv;
    // These pointers point into args, which lives until posix_spawn has copied them.
    for (const std::string& arg : args)
        argv.push_back (const_cast<char*> (arg.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn (&pid, programPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent's write end is closed at once, so the read end reaches end of file once the
    // child's stdout is gone.
    close (pipeEnds[1]);
    if (spawned != 0)
    {
        close (pipeEnds[0]);
        return false;
    }
    // Non-blocking, so onEvent can read until EAGAIN without stalling the run loop.
    fcntl (pipeEnds[0], F_SETFL, fcntl (pipeEnds[0], F_GETFL) | O_NONBLOCK);
    child = pid;
    output = pipeEnds[0];
    // If registration fails, cancel kills and reaps the child that was just spawned. runLoop is
    // still null at this point, so cancel does not try to unregister.
    if (! loop.registerEventHandler (output, this))
    {
        cancel();
        return false;
    }
    // The answer is stored only on success; after a false return the caller's callback is never
    // called.
    runLoop = &loop;
    answer = std::move (whenDone);
    received.clear();
    return true;
}

// Reads everything available. It returns to wait when the pipe would block, and finishes on end of
// file or a read error.
void DialogProgramBackend::onEvent()
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read (output, buffer, sizeof (buffer));
        if (count > 0)
        {
            received.append (buffer, size_t (count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        break;
    }
    finish();
}

void DialogProgramBackend::finish()
{
    // The handler is unregistered before the descriptor is closed, so the loop never watches a
    // closed descriptor.
    runLoop->unregisterEventHandler (this);
    runLoop = nullptr;
    close (output);
    output = -1;
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    child = -1;
    // Only one final newline is dropped from the printed path.
    if (! received.empty() && received.back() == '\n')
        received.pop_back();
    // Both programs end with 0 and the path, or 1 when cancelled; anything else (no display, a
    // program that cannot run, a crash) means no dialog was shown.
    const bool exited = WIFEXITED (status);
    // Exit 0 with "/tmp/a.wav\n" gives kChosen with "/tmp/a.wav". Exit 0 with no output, or exit
    // 1, gives kCancelled. Exit 127 or death by a signal gives kFailed.
    const Outcome outcome = exited && WEXITSTATUS (status) == 0 && ! received.empty() ? Outcome::kChosen
                          : exited && (WEXITSTATUS (status) == 0 || WEXITSTATUS (status) == 1) ? Outcome::kCancelled
                                                                                             : Outcome::kFailed;
    // The answer is moved out and cleared before the call, so the callback may start a new dialog
    // without this one's answer being called again.
    Answer done = std::move (answer);
    answer = nullptr;
    if (done)
        done (outcome, outcome == Outcome::kChosen ? received : std::string());
}

void DialogProgramBackend::cancel()
{
    // The answer is cleared first, so cancelling never reports an outcome. Each step checks its
    // own state, so calling cancel when idle changes nothing.
    answer = nullptr;
    if (runLoop != nullptr)
        runLoop->unregisterEventHandler (this);
    runLoop = nullptr;
    if (output >= 0)
        close (output);
    output = -1;
    if (child > 0)
    {
        // The dialog holds nothing worth saving: stop it at once and reap it.
        kill (child, SIGKILL);
        // SIGKILL cannot be caught or ignored. This waitpid then reaps the child, so no zombie is
        // left.
        while (waitpid (child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    child = -1;
}

} // namespace VSTGUI
