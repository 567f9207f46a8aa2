#include "foundation/files/AtomicFileWriter.h"

#include "foundation/files/ExtendedAttributes.h"
#include "foundation/files/SaveDestination.h"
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
    constexpr int nameAttempts = 100;

    Result systemFailure (int errorNumber)
    {
        return Result (false, systemErrorText (errorNumber));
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

    /** Creates a new file named ".v" and six random characters in folder: its descriptor, or -1
        with errno set. */
    int createTemporaryFile (int folder, mode_t mode, std::string& name)
    {
        for (int attempt = 0; attempt < nameAttempts; ++attempt)
        {
            name = ".v" + randomCharacters();
            const int descriptor = ::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (descriptor >= 0 || errno != EEXIST)
                return descriptor;
        }
        errno = EEXIST;
        return -1;
    }

    /** Writes all count bytes and syncs them to the disk. */
    Result writeAndSync (int descriptor, const char* bytes, int64_t count)
    {
        while (count > 0)
        {
            const ssize_t written = ::write (descriptor, bytes, static_cast<size_t> (count < SSIZE_MAX ? count : SSIZE_MAX));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return systemFailure (written == 0 ? EIO : errno);
            bytes += written;
            count -= written;
        }
        return ::fsync (descriptor) == 0 ? Result::ok : systemFailure (errno);
    }

    /** Gives the new file the old one's owner and group as far as allowed, its extended
        attributes, then its mode. */
    Result takeOverAttributes (int descriptor, const SaveDestination& destination)
    {
        const struct stat& old = destination.getOldStatus();

        // Only the superuser may give a file away; a member of the old group may still keep it.
        if (::fchown (descriptor, old.st_uid, old.st_gid) != 0)
            (void) ::fchown (descriptor, static_cast<uid_t> (-1), old.st_gid);

        if (ExtendedAttributes::copy (destination.getOldFile(), descriptor) != 0)
            return Result (false, AtomicFileWriter::attributesNotKeptMessage);

        // After the owner, whose change clears the set-user and set-group bits, and after the
        // access list, which sets the mode's bits from its own entries.
        return ::fchmod (descriptor, old.st_mode & 07777) == 0 ? Result::ok : systemFailure (errno);
    }

    /** Makes a finished rename survive a crash; a folder that cannot be synced loses nothing now. */
    void syncFolder (int folder)
    {
        const int descriptor = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

    SaveDestination destination;
    const std::string path (fullPath.toCString(), static_cast<size_t> (fullPath.getSizeInBytes (false)));
    const Result found = destination.find (path);
    if (! found.success)
        return found;

    const int folder = destination.getFolder();
    const char* name = destination.getName().c_str();
    const bool replacing = destination.getOldFile() >= 0;
    if (replacing && ::faccessat (folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return errno == EACCES ? Result (false, writeProtectedMessage) : systemFailure (errno);

    // A replacement starts private and takes the old file's attributes before any byte goes
    // in, so a private file is never readable by others, not even for a moment.
    std::string temporary;
    const int descriptor = createTemporaryFile (folder, replacing ? 0600 : 0644, temporary);
    if (descriptor < 0)
        return systemFailure (errno);

    Result outcome = replacing ? takeOverAttributes (descriptor, destination) : Result::ok;
    if (outcome.success)
        outcome = writeAndSync (descriptor, static_cast<const char*> (data), count);
    if (::close (descriptor) != 0 && outcome.success)
        outcome = systemFailure (errno);
    if (outcome.success && ::renameat (folder, temporary.c_str(), folder, name) != 0)
        outcome = systemFailure (errno);
    if (! outcome.success)
    {
        ::unlinkat (folder, temporary.c_str(), 0);
        return outcome;
    }

    syncFolder (folder);
    return Result::ok;
}
