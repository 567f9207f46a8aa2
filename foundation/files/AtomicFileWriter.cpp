#include "foundation/files/AtomicFileWriter.h"

#include "foundation/files/SystemError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** As many links as the system itself follows before it gives up with ELOOP. */
    constexpr int maximumLinkHops = 40;

    constexpr int nameAttempts = 100;

    Result systemFailure (int errorNumber)
    {
        return Result (false, systemErrorText (errorNumber));
    }

    /** The text of the link at path; false with errno set when it cannot be read. */
    bool readLink (const std::string& path, std::string& target)
    {
        std::string buffer (256, '\0');
        for (;;)
        {
            const ssize_t length = ::readlink (path.c_str(), buffer.data(), buffer.size());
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

    /** Follows the links at path (absolute) to the file they lead to, which need not exist yet:
        0, or the error number. A relative link is taken from the folder of the link. */
    int resolveLinks (std::string& path)
    {
        for (int hop = 0; hop < maximumLinkHops; ++hop)
        {
            struct stat info;
            if (::lstat (path.c_str(), &info) != 0)
                return errno == ENOENT ? 0 : errno;
            if (! S_ISLNK (info.st_mode))
                return 0;

            std::string target;
            if (! readLink (path, target))
                return errno;
            path = target.size() > 0 && target[0] == '/' ? target : path.substr (0, path.rfind ('/') + 1) + target;
        }
        return ELOOP;
    }

    /** Six characters from letters and digits, different on every call. */
    std::string randomCharacters()
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        static std::atomic<uint64_t> calls { 0 };

        // Without the system's random bytes the clock and a counter still make names that
        // differ; the exclusive creation below copes with any name already taken.
        uint64_t bits = 0;
        if (::getrandom (&bits, sizeof (bits), GRND_NONBLOCK) != static_cast<ssize_t> (sizeof (bits)))
            bits = static_cast<uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count())
                   ^ (static_cast<uint64_t> (::getpid()) << 32);
        bits += 0x9E3779B97F4A7C15ull * ++calls;

        std::string characters;
        for (int i = 0; i < 6; ++i, bits /= 62)
            characters += alphabet[bits % 62];
        return characters;
    }

    /** Creates a new file named ".v" and six random characters in folder (which ends with '/'):
        its descriptor, or -1 with errno set. */
    int createTemporaryFile (const std::string& folder, mode_t mode, std::string& path)
    {
        for (int attempt = 0; attempt < nameAttempts; ++attempt)
        {
            path = folder + ".v" + randomCharacters();
            const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (descriptor >= 0 || errno != EEXIST)
                return descriptor;
        }
        errno = EEXIST;
        return -1;
    }

    /** Writes all count bytes: 0, or the error number. */
    int writeAll (int descriptor, const char* bytes, int64_t count)
    {
        while (count > 0)
        {
            const ssize_t written = ::write (descriptor, bytes, static_cast<size_t> (count < SSIZE_MAX ? count : SSIZE_MAX));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return written == 0 ? EIO : errno;
            bytes += written;
            count -= written;
        }
        return 0;
    }

    /** Gives the new file the old one's owner and group as far as allowed, then its mode. */
    int takeOverAttributes (int descriptor, const struct stat& old)
    {
        // Only the superuser may give a file away; a member of the old group may still keep it.
        if (::fchown (descriptor, old.st_uid, old.st_gid) != 0)
            (void) ::fchown (descriptor, static_cast<uid_t> (-1), old.st_gid);

        // After the owner: changing it clears the set-user and set-group bits.
        return ::fchmod (descriptor, old.st_mode & 07777) == 0 ? 0 : errno;
    }

    /** Makes a finished rename survive a crash; a folder that cannot be synced loses nothing now. */
    void syncFolder (const std::string& folder)
    {
        const int descriptor = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            (void) ::fsync (descriptor);
            ::close (descriptor);
        }
    }
}

Result AtomicFileWriter::write (const File& file, const void* data, int64_t count)
{
    const String& fullPath = file.getFullPathName();
    if (fullPath.isNullOrEmpty())
        return systemFailure (ENOENT);

    std::string path (fullPath.toCString(), static_cast<size_t> (fullPath.getSizeInBytes (false)));
    if (const int error = resolveLinks (path))
        return systemFailure (error);

    struct stat old;
    const bool replacing = ::stat (path.c_str(), &old) == 0;
    if (! replacing && errno != ENOENT)
        return systemFailure (errno);
    if (replacing && ! S_ISREG (old.st_mode))
        return Result (false, notRegularMessage);
    if (replacing && ::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? Result (false, writeProtectedMessage) : systemFailure (errno);

    // A replacement starts private and takes the old file's attributes before any byte goes
    // in, so a private file is never readable by others, not even for a moment.
    const std::string folder = path.substr (0, path.rfind ('/') + 1);
    std::string temporary;
    const int descriptor = createTemporaryFile (folder, replacing ? 0600 : 0644, temporary);
    if (descriptor < 0)
        return systemFailure (errno);

    int error = replacing ? takeOverAttributes (descriptor, old) : 0;
    if (error == 0)
        error = writeAll (descriptor, static_cast<const char*> (data), count);
    if (error == 0 && ::fsync (descriptor) != 0)
        error = errno;
    if (::close (descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename (temporary.c_str(), path.c_str()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.c_str());
        return systemFailure (error);
    }

    syncFolder (folder);
    return Result::ok;
}
