#pragma once

#include "foundation/data/Result.h"
#include "foundation/files/File.h"

#include <cstdint>

/**
    Replaces a file's whole content at once: the bytes go into a new hidden file beside it,
    which takes the file's place only when every byte is on the disk, so a failed save (a full
    disk, a crash) leaves the old content as it was.

    What the user set up around the file is kept. A symbolic link stays a link, and the file it
    leads to is the one replaced, in that file's own folder; a link is followed only where the
    kernel would follow it (see SaveDestination), so another user's link in /tmp is refused.
    The new file takes the old one's permissions, access control list and other extended
    attributes, and its owner and group where the system allows, all before its bytes go in.
    A file the user may not write is refused and left as it is, as is anything that is not a
    regular file. A file that does not exist yet is created with mode 0644 less the umask.

    @code
    const Result saved = AtomicFileWriter::write (bankFile, text.toCString(), text.getSizeInBytes (false));
    @endcode

    The new file is written under a short name (".v" and six random characters), so any file
    name that the folder can hold can be saved.
*/
class AtomicFileWriter
{
public:
    AtomicFileWriter() = delete;

    /** The message of a refused file that the user may not write. */
    static constexpr const char* writeProtectedMessage = "The file is write-protected; it was left as it was.";

    /** The message of a refused folder, device or pipe at the path. */
    static constexpr const char* notRegularMessage = "Only a regular file can be replaced; it was left as it was.";

    /** The message of a link another user made in a shared folder such as /tmp. */
    static constexpr const char* protectedLinkMessage
        = "The file is a link that another user made in a shared folder; it was not followed and nothing was saved.";

    /** The message of a save whose new file could not take the old one's access control list or
        other extended attributes. */
    static constexpr const char* attributesNotKeptMessage
        = "The file's access control list or other attributes could not be kept; the old file was kept as it was.";

    /** Replaces the content of file by the count bytes at data. A failure says why, in the
        system's words unless one of the messages above applies. */
    static Result write (const File& file, const void* data, int64_t count);
};
