#pragma once

#include "foundation/files/InputStream.h"
#include "foundation/files/OutputStream.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <cstdint>
#include <string>
#include <vector>

std::string fixturePath (const std::string& name);
bool pathExists (const std::string& path);

/** Where the central directory record of the entry at index begins. */
size_t centralRecordOffset (const std::vector<uint8_t>& bytes, int index);

/** Reads or replaces a 32-bit field of the central directory record of the entry at index. */
uint32_t centralField32 (const std::string& archive, int index, int offset);
void setCentralField32 (const std::string& archive, int index, int offset, uint32_t value);

/** The standard output of a shell command and its exit status. */
struct CommandOutput
{
    int status;
    std::string text;
};
CommandOutput runCommand (const std::string& command);

/** Bytes kept in memory; from the write call numbered failFromWrite on (1 for the first), every
    write fails and the status says so. */
class MemoryOutput : public OutputStream
{
public:
    explicit MemoryOutput (int failFromWrite = 0) : failingWrite (failFromWrite) {}

    bool write (const void* data, int64_t count) override;
    void flush() override                       { ++numFlushes; }
    int64_t getPosition() override              { return static_cast<int64_t> (bytes.size()); }
    bool setPosition (int64_t) override         { return false; }

    std::vector<uint8_t> bytes;
    int numWrites = 0;
    int numFlushes = 0;

private:
    int failingWrite;
};

/** Bytes read from memory, seekable or not. */
class MemoryInput : public InputStream
{
public:
    explicit MemoryInput (std::vector<uint8_t> content, bool seekable = true)
        : data (std::move (content)), canSeek (seekable) {}

    int64_t read (void* buffer, int64_t count) override;
    int64_t getPosition() override              { return position; }
    bool setPosition (int64_t newPosition) override;
    bool isExhausted() override                 { return position >= static_cast<int64_t> (data.size()); }
    int64_t getTotalLength() override           { return static_cast<int64_t> (data.size()); }

private:
    std::vector<uint8_t> data;
    bool canSeek;
    int64_t position = 0;
};

/** Compressible bytes that are not a simple repetition. */
std::vector<uint8_t> sampleBytes (size_t count);
