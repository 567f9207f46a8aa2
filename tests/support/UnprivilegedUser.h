#pragma once

#include <string>
#include <sys/types.h>

/**
    For tests of what a user may not do. The tests run as root on the build machines, where
    every permission check passes, so such a test drops to the user "nobody" in a forked child
    (a death test's statement) after handing it the files to work on:

        handOverToUnprivilegedUser (folder.path());
        EXPECT_EXIT ({ becomeUnprivilegedUser(); _exit (tryTheSave() ? 0 : 1); },
                     ::testing::ExitedWithCode (0), "");

    Run as another user, both do nothing: that user is unprivileged already.
*/

/** The user the child runs as: "nobody" for root, else the current user. */
uid_t unprivilegedUserId();
gid_t unprivilegedGroupId();

/** Gives path, and everything below it, to that user. */
void handOverToUnprivilegedUser (const std::string& path);

/** Drops every privilege for good; call it only in a forked child. False when it failed. */
bool becomeUnprivilegedUser();
