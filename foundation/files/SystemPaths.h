#pragma once

#include "foundation/text/String.h"

/**
    The paths that only the operating system knows: home folders, the user's named folders, the
    binary that holds this code and the program that runs it. This is the Linux layer under
    File's special locations; File and the rest of the system never ask the system directly.

    Every path comes back as its bytes, unchanged. Paths that are not absolute are treated as
    not known, so no answer can send File's path rules round in a circle.
*/
struct SystemPaths
{
    /** $HOME, or the password entry's home folder when $HOME is not an absolute path; an empty
        String when neither is known. */
    static String homeFolder();

    /** The home folder of the named user, or the null String for an unknown user. */
    static String homeFolderOfUser (const String& userName);

    /** The user's folder of that kind ("DOCUMENTS", "MUSIC", ...) as named in
        user-dirs.dirs of the user's configuration folder, written from "~" when it lies in the
        home folder; fallback when the file does not name it. */
    static String userFolder (const char* kind, const char* fallback);

    /** The base folder of the XDG variable (such as "XDG_CACHE_HOME") when it holds an absolute
        path, else fallback. */
    static String baseFolder (const char* variable, const char* fallback);

    /** The file of the loaded binary that holds this code, as the dynamic loader names it; the
        program's own file when this code is linked into the program or the loader cannot tell. */
    static String moduleFilePath();

    /** The program the process runs (the host application). */
    static String executablePath();

    /** The bytes of a NUL-terminated path, kept as they are. Every path the system or a file
        selector hands over becomes a String here, never through String's text constructors,
        which decode it: file names need not be UTF-8. */
    static String pathText (const char* bytes);
};
