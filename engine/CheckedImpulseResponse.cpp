/*
 * Keeps the last accepted prepared response together with the stat identity of its file. prepare()
 * and prepareInto() take the mutex and go through prepareHeld(), which prepares the file again
 * only when the path or the identity differs.
 */
#include "engine/CheckedImpulseResponse.h"

namespace
{
    bool sameTime (const timespec& a, const timespec& b) noexcept
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
}

bool CheckedImpulseResponse::Identity::operator== (const Identity& other) const noexcept
{
    // An identity that stat could not read matches nothing, not even itself, so a file that cannot
    // be read is prepared on every check.
    return known && other.known && device == other.device && inode == other.inode && size == other.size
        && sameTime (modified, other.modified) && sameTime (changed, other.changed);
}

CheckedImpulseResponse::Identity CheckedImpulseResponse::identify (const std::string& path)
{
    struct stat status;
    if (::stat (path.c_str(), &status) != 0)
        return {};
    return { status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim, true };
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepareHeld (const std::string& path)
{
    const Identity identity = identify (path);
    if (path == heldPath && identity == held)
        return PreparedImpulseResponse::Refusal::none;

    // Cleared first, so a refused file leaves nothing for the next check to match.
    held = {};
    const auto refusal = response.prepare (path.c_str(), PreparedImpulseResponse::atFileRate);
    if (refusal == PreparedImpulseResponse::Refusal::none)
    {
        heldPath = path;
        // Taken before the read, so a write during preparation changes the change time and the
        // next check reads the file again.
        held = identity;
    }
    return refusal;
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepare (const std::string& path)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return prepareHeld (path);
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepareInto (const std::string& path, PreparedImpulseResponse& target)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto refusal = prepareHeld (path);
    if (refusal == PreparedImpulseResponse::Refusal::none)
        target.copyFrom (response);
    return refusal;
}
