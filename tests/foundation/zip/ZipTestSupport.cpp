/*
 * Support for zip tests: fixture paths, locating and patching little-endian 32-bit fields in the
 * central directory records of an archive on disk, running a shell command with its output
 * captured, in-memory streams, and reproducible sample bytes. Both field helpers read the whole
 * archive and find the record through centralRecordOffset. The setter then rewrites the whole
 * file.
 */
#include "ZipTestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

std::string fixturePath (const std::string& name)
{
    return std::string (VELTO_TEST_DATA_DIR) + "/zip/" + name;
}

bool pathExists (const std::string& path)
{
    struct stat info {};
    return lstat (path.c_str(), &info) == 0;
}

// Each search starts one byte past the previous match, so index 2 returns the third signature. Any
// matching byte run counts, and an archive with fewer than index + 1 matches throws.
size_t centralRecordOffset (const std::vector<uint8_t>& bytes, int index)
{
    const uint8_t signature[] = { 'P', 'K', 1, 2 };
    auto at = bytes.begin();
    for (int i = 0; i <= index; ++i)
    {
        at = std::search (i == 0 ? at : at + 1, bytes.end(), signature, signature + 4);
        if (at == bytes.end())
            throw std::runtime_error ("no such central directory record");
    }
    return static_cast<size_t> (at - bytes.begin());
}

uint32_t centralField32 (const std::string& archive, int index, int offset)
{
    const auto bytes = readFileBytes (archive);
    const size_t at = centralRecordOffset (bytes, index) + static_cast<size_t> (offset);
    // Assembles least significant byte first. The top byte is widened to uint32_t before the shift
    // by 24.
    return static_cast<uint32_t> (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) | (static_cast<uint32_t> (bytes[at + 3]) << 24);
}

void setCentralField32 (const std::string& archive, int index, int offset, uint32_t value)
{
    auto bytes = readFileBytes (archive);
    const size_t at = centralRecordOffset (bytes, index) + static_cast<size_t> (offset);
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t> (i)] = static_cast<uint8_t> (value >> (8 * i));
    writeFileBytes (archive, bytes);
}

CommandOutput runCommand (const std::string& command)
{
    CommandOutput result { -1, {} };
    // Stderr is merged in, so text holds both streams. Status stays -1 if popen fails or the
    // command did not exit normally.
    std::FILE* pipe = popen ((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;

    char block[4096];
    size_t count;
    while ((count = std::fread (block, 1, sizeof (block), pipe)) > 0)
        result.text.append (block, count);

    const int status = pclose (pipe);
    result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}

bool MemoryOutput::write (const void* data, int64_t count)
{
    ++numWrites;
    // With failingWrite 3, writes 1 and 2 succeed and every later one fails; 0 never fails. Failed
    // calls are counted too.
    if (failingWrite > 0 && numWrites >= failingWrite)
    {
        setStatus (Result (false, "No space left on device"));
        return false;
    }

    const auto* first = static_cast<const uint8_t*> (data);
    bytes.insert (bytes.end(), first, first + count);
    return true;
}

int64_t MemoryInput::read (void* buffer, int64_t count)
{
    const int64_t available = static_cast<int64_t> (data.size()) - position;
    // The count is clamped to 0..available, so a read at the end or with a negative count copies
    // nothing and returns 0.
    const int64_t taken = std::max<int64_t> (0, std::min (count, available));
    if (taken > 0)
        std::memcpy (buffer, data.data() + position, static_cast<size_t> (taken));
    position += taken;
    return taken;
}

bool MemoryInput::setPosition (int64_t newPosition)
{
    if (! canSeek || newPosition < 0 || newPosition > static_cast<int64_t> (data.size()))
        return false;
    position = newPosition;
    return true;
}

std::vector<uint8_t> sampleBytes (size_t count)
{
    std::vector<uint8_t> bytes (count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i)
    {
        // The seed is fixed, so each call gives the same bytes. Each value is 0..3 from the
        // generator plus an offset of 0..7 that changes every 4096 bytes.
        state = state * 1103515245u + 12345u;
        // Mostly small values, so the data compresses without being periodic.
        bytes[i] = static_cast<uint8_t> ((state >> 16) % 4 + (i / 4096) % 8);
    }
    return bytes;
}
