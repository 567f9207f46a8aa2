#pragma once

#include "engine/PreparedImpulseResponse.h"

#include <mutex>
#include <string>
#include <sys/stat.h>

/**
    A slot's response file as its last check prepared it, at the file's own rate, kept with what
    tells whether the file changed since: one change of a slot's file is checked several times on
    its way to the engine and then loaded, and each would otherwise read and prepare the same
    file again.

    Size and modification time alone do not tell: a replacement of the same length whose time
    was kept (cp -p, rsync -t, an unpacked archive; one pack's responses are often all one length)
    would keep playing the old file. The file's device and inode change when another file takes
    its place, and its change time whenever it is written, whatever its modification time says.

    Only accepted files are kept. Checks may come from more than one thread; main thread otherwise.
*/
class CheckedImpulseResponse
{
public:
    /** The file at path prepared at its own rate, taken from the last one where it is unchanged. */
    PreparedImpulseResponse::Refusal prepare (const std::string& path);

    /** As prepare(), and on acceptance the response copied into target. */
    PreparedImpulseResponse::Refusal prepareInto (const std::string& path, PreparedImpulseResponse& target);

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {}, changed {};
        bool known = false;

        bool operator== (const Identity& other) const noexcept;
    };

    static Identity identify (const std::string& path);
    PreparedImpulseResponse::Refusal prepareHeld (const std::string& path);

    std::mutex mutex;
    std::string heldPath;
    Identity held;
    PreparedImpulseResponse response;
};
