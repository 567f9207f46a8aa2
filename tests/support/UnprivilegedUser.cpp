/*
 * Lets a test shed root. Under root the ids come from the passwd entry for "nobody"; otherwise
 * they are the current effective ids, and the other functions do nothing. Handing over changes the
 * owner of a path and of everything below it.
 */
#include "support/UnprivilegedUser.h"

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
    bool runsAsRoot()
    {
        return ::geteuid() == 0;
    }

    const passwd* nobody()
    {
        return ::getpwnam ("nobody");
    }

    void changeOwner (const std::filesystem::path& path)
    {
        (void) ::lchown (path.c_str(), unprivilegedUserId(), unprivilegedGroupId());
    }
}

uid_t unprivilegedUserId()
{
    if (! runsAsRoot())
        return ::geteuid();
    const passwd* entry = nobody();
    return entry != nullptr ? entry->pw_uid : 65534;
}

gid_t unprivilegedGroupId()
{
    if (! runsAsRoot())
        return ::getegid();
    const passwd* entry = nobody();
    return entry != nullptr ? entry->pw_gid : 65534;
}

void handOverToUnprivilegedUser (const std::string& path)
{
    if (! runsAsRoot())
        return;
    changeOwner (path);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (path, ignored))
        changeOwner (entry.path());
}

bool becomeUnprivilegedUser()
{
    if (! runsAsRoot())
        return true;
    const gid_t group = unprivilegedGroupId();
    const uid_t user = unprivilegedUserId();
    // Supplementary groups and group ids go first, since changing them needs root. The final check
    // confirms that the effective user really changed.
    return ::setgroups (0, nullptr) == 0 && ::setresgid (group, group, group) == 0 && ::setresuid (user, user, user) == 0
        && ::geteuid() == user;
}
