/*
 * Implements the shared test helpers. Environment variables and the working directory are changed
 * for a scope and put back by destructors. Probes report the permission bits and descriptor flags
 * of a path. Two in-memory streams count their calls and can be made to fail at a chosen write.
 * Two formatters turn bytes and Strings into readable failure output.
 */
#include "FilesSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

ScopedVariable::ScopedVariable (const char* variableName, const char* value)
    : name (variableName)
{
    // A later setenv may overwrite the text that getenv points to, so it is copied into previous
    // before anything is set.
    const char* old = std::getenv (variableName);
    // hadValue keeps a variable that was unset apart from one set to an empty string, so the
    // destructor can restore either exactly.
    hadValue = old != nullptr;
    previous = hadValue ? old : "";

    if (value != nullptr)
        setenv (variableName, value, 1);
    else
        unsetenv (variableName);
}

ScopedVariable::~ScopedVariable()
{
    if (hadValue)
        setenv (name.c_str(), previous.c_str(), 1);
    else
        unsetenv (name.c_str());
}

// Passing a null value unsets each XDG variable, leaving HOME as the only base for user folders.
ScopedHome::ScopedHome (const std::string& folder)
    : home ("HOME", folder.c_str()),
      config ("XDG_CONFIG_HOME", nullptr),
      data ("XDG_DATA_HOME", nullptr),
      cache ("XDG_CACHE_HOME", nullptr)
{
}

ScopedWorkingDirectory::ScopedWorkingDirectory (const std::string& folder)
    : previous (std::filesystem::current_path().string())
{
    std::filesystem::current_path (folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // The error_code overload keeps the destructor from throwing if the old directory no longer
    // exists.
    std::error_code ignored;
    std::filesystem::current_path (previous, ignored);
}

//==============================================================================
unsigned int permissionsOf (const std::string& path)
{
    // The struct is zeroed first, so a failed stat, whose result is not checked, yields 0.
    struct stat info {};
    stat (path.c_str(), &info);
    // The mask keeps only the read, write and execute bits, dropping the file type and the setuid,
    // setgid and sticky bits.
    return info.st_mode & 0777;
}

int descriptorFlagsOf (const std::string& path)
{
    std::error_code ignored;

    // Each entry in /proc/self/fd is named by a descriptor number and links to the open path. The
    // first link whose target text equals path exactly gives the descriptor to query.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", ignored))
        if (std::filesystem::read_symlink (entry.path(), ignored) == path)
            return fcntl (std::stoi (entry.path().filename().string()), F_GETFD);

    return -1;
}

//==============================================================================
bool RecordingOutputStream::write (const void* data, int64_t count)
{
    // The call is counted before the failure check, so failing calls are counted too. With
    // failFromWrite 2, the first write is stored and every later one returns false. A value of 0
    // never fails.
    ++numWrites;

    if (failingWrite > 0 && numWrites >= failingWrite)
        return false;

    const auto* first = static_cast<const uint8_t*> (data);
    bytes.insert (bytes.end(), first, first + count);
    return true;
}

int64_t MemoryInputStream::read (void* buffer, int64_t count)
{
    ++numReads;
    // position stays between 0 and the data size. With 10 bytes, position 8 and count 5, available
    // is 2 and 2 bytes are copied. A negative count is clamped to 0.
    const int64_t available = static_cast<int64_t> (data.size()) - position;
    const int64_t numRead = std::max<int64_t> (0, std::min (count, available));
    if (numRead > 0)
        std::memcpy (buffer, data.data() + position, static_cast<size_t> (numRead));
    position += numRead;
    return numRead;
}

bool MemoryInputStream::setPosition (int64_t newPosition)
{
    // Any request is moved into range and accepted. For example, 12 on 10 bytes of data becomes 10
    // and -3 becomes 0.
    position = std::clamp<int64_t> (newPosition, 0, static_cast<int64_t> (data.size()));
    return true;
}

std::string hexBytes (const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two hex digits plus the terminator fit in 3 bytes.
    char digits[4];

    for (const uint8_t byte : bytes)
    {
        std::snprintf (digits, sizeof (digits), "%02X", byte);
        if (! text.empty())
            text += ' ';

        text += digits;
    }

    return text;
}

void PrintTo (const String& text, std::ostream* stream)
{
    // A null String prints a marker, while an empty one prints as "", so failure output can tell
    // the two apart.
    if (text.isNull())
        *stream << "<null String>";
    else
        *stream << '"' << text.toStdString() << '"';
}
