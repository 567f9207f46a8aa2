/*
 * Answers Linux path questions from the environment, the password database, the user-dirs.dirs
 * settings file, the dynamic loader and /proc. Environment values count only when they start with
 * '/', and every answer goes through pathText so its bytes stay undecoded. Both password lookups
 * share passwordHome. userFolder reads the settings file as raw bytes and hands them to
 * userDirsValue and unquoted.
 */
#include "foundation/files/SystemPaths.h"

#include "foundation/files/File.h"
#include "foundation/files/FileInputStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

namespace
{
    // A null pointer counts as not absolute, so an unset variable takes the fallback path.
    bool isAbsolute (const char* text)
    {
        return text != nullptr && text[0] == '/';
    }

    /** The password entry's home folder, read with the reentrant call. */
    template <typename LookUp>
    String passwordHome (LookUp&& lookUp)
    {
        // Starts at 16 KiB and doubles on ERANGE up to 1 MiB (16384, 32768, ... 1048576); a
        // further ERANGE at that size returns the null String.
        std::vector<char> scratch (16384);

        for (;;)
        {
            passwd entry {};
            passwd* found = nullptr;
            const int error = lookUp (&entry, scratch.data(), scratch.size(), &found);

            if (error == ERANGE && scratch.size() < (1u << 20))
            {
                scratch.resize (scratch.size() * 2);
                continue;
            }

            // An unknown user leaves found null with error 0, so it also returns the null String.
            if (error != 0 || found == nullptr || entry.pw_dir == nullptr)
                return {};

            return SystemPaths::pathText (entry.pw_dir);
        }
    }

    /** The text between the double quotes that open value, with backslash escapes resolved. */
    std::string unquoted (const char* value)
    {
        std::string text;

        // A value without an opening quote yields empty text, which userFolder treats as not
        // named.
        if (*value != '"')
            return text;

        for (const char* c = value + 1; *c != 0 && *c != '"'; ++c)
        {
            // A backslash makes the next character literal; a backslash at the very end is kept as
            // itself.
            if (*c == '\\' && c[1] != 0)
                ++c;

            text += *c;
        }

        return text;
    }

    /** The value of "XDG_<kind>_DIR=" in the text of user-dirs.dirs; the last line wins. */
    std::string userDirsValue (const std::string& fileText, const std::string& kind)
    {
        const std::string key = "XDG_" + kind + "_DIR=";
        std::string value;

        for (const char* line = fileText.c_str(); line != nullptr && *line != 0;)
        {
            const char* lineEnd = std::strchr (line, '\n');
            std::string content (line, lineEnd != nullptr ? static_cast<size_t> (lineEnd - line) : std::strlen (line));
            line = lineEnd != nullptr ? lineEnd + 1 : nullptr;

            // Leading blanks are skipped: for the line XDG_MUSIC_DIR="$HOME/Music" and kind MUSIC
            // the value becomes $HOME/Music, and a later matching line replaces it.
            const size_t start = content.find_first_not_of (" \t");
            if (start != std::string::npos && content.compare (start, key.size(), key) == 0)
                value = unquoted (content.c_str() + start + key.size());
        }

        return value;
    }

    // Its address lies in the binary that holds this code, which is what dladdr is asked about.
    const char moduleMarker = 0;
}

//==============================================================================
String SystemPaths::homeFolder()
{
    const char* variable = std::getenv ("HOME");
    if (isAbsolute (variable))
        return pathText (variable);

    const String home = passwordHome ([] (passwd* entry, char* scratch, size_t size, passwd** found)
                                      { return getpwuid_r (getuid(), entry, scratch, size, found); });

    // A password home that is not absolute counts as unknown, as with $HOME.
    return home.startsWith ('/') ? home : String::emptyString;
}

String SystemPaths::homeFolderOfUser (const String& userName)
{
    if (userName.isNullOrEmpty())
        return {};

    const String home = passwordHome ([&userName] (passwd* entry, char* scratch, size_t size, passwd** found)
                                      { return getpwnam_r (userName.toCString(), entry, scratch, size, found); });

    return home.startsWith ('/') ? home : String();
}

String SystemPaths::baseFolder (const char* variable, const char* fallback)
{
    const char* value = std::getenv (variable);
    return isAbsolute (value) ? pathText (value) : String (fallback);
}

String SystemPaths::userFolder (const char* kind, const char* fallback)
{
    const File settings = File (baseFolder ("XDG_CONFIG_HOME", "~/.config")).getChildFile ("user-dirs.dirs");

    // A settings file this large is not one the user wrote; its size must not decide ours.
    constexpr int64_t largestSettings = 65536;
    FileInputStream input (settings);

    // Read as bytes: folder names need not be UTF-8, and each must name its folder exactly.
    std::string fileText (static_cast<size_t> (std::clamp<int64_t> (input.getTotalLength(), 0, largestSettings)), '\0');
    // Cut to the bytes actually read; the clamped length is only an upper bound.
    fileText.resize (static_cast<size_t> (input.read (fileText.data(), static_cast<int64_t> (fileText.size()))));

    const std::string value = userDirsValue (fileText, kind);

    // Skipping the five characters of $HOME keeps the rest: "$HOME/Music" becomes "~/Music" and
    // "$HOME" alone becomes "~".
    if (value == "$HOME" || value.rfind ("$HOME/", 0) == 0)
        return String ("~") + pathText (value.c_str() + 5);

    if (isAbsolute (value.c_str()))
        return pathText (value.c_str());

    return fallback;
}

String SystemPaths::moduleFilePath()
{
    Dl_info module {};
    // When the loader cannot name the file holding this code, the program's own path is returned.
    if (dladdr (&moduleMarker, &module) == 0 || module.dli_fname == nullptr || module.dli_fname[0] == 0)
        return executablePath();

    // For the program itself the loader answers with the command as typed, which may be a bare
    // name or relative to a working directory long since left.
    Dl_info program {};
    // The auxiliary vector's program-header address lies in the main executable, so a matching
    // load base means this code is linked into the program itself.
    const auto* programHeaders = reinterpret_cast<const void*> (getauxval (AT_PHDR));
    if (dladdr (programHeaders, &program) != 0 && program.dli_fbase == module.dli_fbase)
        return executablePath();

    return pathText (module.dli_fname);
}

String SystemPaths::executablePath()
{
    std::vector<char> buffer (8192);

    for (;;)
    {
        // readlink does not NUL-terminate, so the String is built from the returned length.
        const ssize_t length = readlink ("/proc/self/exe", buffer.data(), buffer.size());

        if (length < 0)
            return {};

        // A result that fills the whole buffer may be truncated, so the buffer doubles and the
        // read repeats.
        if (static_cast<size_t> (length) < buffer.size())
            return String::fromBytes (buffer.data(), buffer.data() + length);

        buffer.resize (buffer.size() * 2);
    }
}

String SystemPaths::pathText (const char* bytes)
{
    return String::fromBytes (bytes, bytes + std::strlen (bytes));
}
