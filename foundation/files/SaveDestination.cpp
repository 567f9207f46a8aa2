#include "foundation/files/SaveDestination.h"

#include "foundation/files/AtomicFileWriter.h"
#include "foundation/files/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** As many links as the system itself follows before it gives up with ELOOP. */
    constexpr int maximumLinkHops = 40;

    Result systemFailure (int errorNumber)
    {
        return Result (false, systemErrorText (errorNumber));
    }

    /** The text of the link held open (O_PATH) as link; false with errno set. */
    bool readLink (int link, std::string& target)
    {
        std::string buffer (256, '\0');
        for (;;)
        {
            const ssize_t length = ::readlinkat (link, "", buffer.data(), buffer.size());
            if (length < 0)
                return false;
            if (static_cast<size_t> (length) < buffer.size())
            {
                target.assign (buffer.data(), static_cast<size_t> (length));
                return true;
            }
            buffer.resize (buffer.size() * 2);
        }
    }

    /** The part of path up to and with its last '/', and the part after it. */
    void split (const std::string& path, std::string& folderPart, std::string& namePart)
    {
        const size_t slash = path.rfind ('/');
        folderPart = slash == std::string::npos ? std::string() : path.substr (0, slash + 1);
        namePart = slash == std::string::npos ? path : path.substr (slash + 1);
    }
}

SaveDestination::~SaveDestination()
{
    if (oldFile >= 0)
        ::close (oldFile);
    if (folder >= 0)
        ::close (folder);
}

Result SaveDestination::find (const std::string& path)
{
    std::string folderPart;
    split (path, folderPart, name);
    if (! enterFolder (AT_FDCWD, folderPart.empty() ? std::string (".") : folderPart))
        return systemFailure (errno);

    // Each link followed, and each swap seen between two looks at the same name, is one hop.
    Result failure = Result::ok;
    for (int hop = 0; hop <= maximumLinkHops; ++hop)
    {
        const Step step = examine (failure);
        if (step == Step::done)
            return Result::ok;
        if (step == Step::failed)
            return failure;
    }
    return systemFailure (ELOOP);
}

SaveDestination::Step SaveDestination::examine (Result& failure)
{
    // A link to "folder/" leaves no name: it leads to a folder.
    if (name.empty())
    {
        failure = Result (false, AtomicFileWriter::notRegularMessage);
        return Step::failed;
    }

    const int entry = ::openat (folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
    {
        if (errno == ENOENT)
            return Step::done;
        failure = systemFailure (errno);
        return Step::failed;
    }

    struct stat status;
    Step step = Step::failed;
    if (::fstat (entry, &status) != 0)
        failure = systemFailure (errno);
    else if (S_ISLNK (status.st_mode))
        step = followLink (entry, status, failure);
    else if (S_ISREG (status.st_mode))
        step = openOld (status, failure);
    else
        failure = Result (false, AtomicFileWriter::notRegularMessage);
    ::close (entry);
    return step;
}

SaveDestination::Step SaveDestination::openOld (const struct stat& entry, Result& failure)
{
    // Its attributes need a descriptor; one the user may only write is opened for writing.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int file = ::openat (folder, name.c_str(), O_RDONLY | flags);
    if (file < 0 && errno == EACCES)
        file = ::openat (folder, name.c_str(), O_WRONLY | flags);
    if (file < 0)
    {
        if (errno == ENOENT || errno == ELOOP)
            return Step::again;
        failure = errno == EACCES ? Result (false, AtomicFileWriter::writeProtectedMessage) : systemFailure (errno);
        return Step::failed;
    }

    if (::fstat (file, &oldStatus) != 0)
    {
        failure = systemFailure (errno);
        ::close (file);
        return Step::failed;
    }
    if (oldStatus.st_dev != entry.st_dev || oldStatus.st_ino != entry.st_ino)
    {
        ::close (file);
        return Step::again;
    }
    oldFile = file;
    return Step::done;
}

SaveDestination::Step SaveDestination::followLink (int link, const struct stat& entry, Result& failure)
{
    if (! mayFollow (entry))
    {
        failure = Result (false, AtomicFileWriter::protectedLinkMessage);
        return Step::failed;
    }

    std::string target, folderPart;
    if (! readLink (link, target))
    {
        failure = systemFailure (errno);
        return Step::failed;
    }

    // A relative link leads on from the folder it is in.
    split (target, folderPart, name);
    if (! folderPart.empty() && ! enterFolder (folderPart[0] == '/' ? AT_FDCWD : folder, folderPart))
    {
        failure = systemFailure (errno);
        return Step::failed;
    }
    return Step::again;
}

bool SaveDestination::mayFollow (const struct stat& link) const
{
    struct stat container;
    if (::fstat (folder, &container) != 0)
        return false;

    const mode_t shared = S_ISVTX | S_IWOTH;
    return (container.st_mode & shared) != shared || link.st_uid == ::geteuid() || link.st_uid == container.st_uid;
}

bool SaveDestination::enterFolder (int base, const std::string& path)
{
    const int opened = ::openat (base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return false;
    if (folder >= 0)
        ::close (folder);
    folder = opened;
    return true;
}
