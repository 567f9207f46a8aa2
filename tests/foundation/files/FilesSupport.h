#pragma once

#include "foundation/files/InputStream.h"
#include "foundation/files/OutputStream.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

/** Sets (or, with a null value, removes) an environment variable until the end of the scope. */
class ScopedVariable
{
public:
    ScopedVariable (const char* name, const char* value);
    ~ScopedVariable();

    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

private:
    std::string name, previous;
    bool hadValue;
};

/** HOME pointed at a folder and the XDG base folders removed, so every user folder lies below it. */
class ScopedHome
{
public:
    explicit ScopedHome (const std::string& folder);

private:
    ScopedVariable home, config, data, cache;
};

/** The working directory changed until the end of the scope. */
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory (const std::string& folder);
    ~ScopedWorkingDirectory();

    ScopedWorkingDirectory (const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator= (const ScopedWorkingDirectory&) = delete;

private:
    std::string previous;
};

/** The permission bits of the file at path. */
unsigned int permissionsOf (const std::string& path);

/** The descriptor flags (F_GETFD) of this process's open descriptor on path; -1 when none is open. */
int descriptorFlagsOf (const std::string& path);

//==============================================================================
/** An output stream that keeps its bytes in memory and counts its write calls; from the write
    call numbered failFromWrite on (1 for the first), every write fails. */
class RecordingOutputStream : public OutputStream
{
public:
    explicit RecordingOutputStream (int failFromWrite = 0) : failingWrite (failFromWrite) {}

    bool write (const void* data, int64_t count) override;
    void flush() override {}
    int64_t getPosition() override              { return static_cast<int64_t> (bytes.size()); }
    bool setPosition (int64_t) override         { return false; }

    std::vector<uint8_t> bytes;
    int numWrites = 0;

private:
    int failingWrite;
};

/** An input stream over bytes in memory that can hide its length and counts its read calls. */
class MemoryInputStream : public InputStream
{
public:
    MemoryInputStream (std::string content, bool lengthKnown = true)
        : data (std::move (content)), knowsLength (lengthKnown) {}

    int64_t read (void* buffer, int64_t count) override;
    int64_t getPosition() override              { return position; }
    bool setPosition (int64_t newPosition) override;
    bool isExhausted() override                 { return position >= static_cast<int64_t> (data.size()); }
    int64_t getTotalLength() override           { return knowsLength ? static_cast<int64_t> (data.size()) : -1; }

    int numReads = 0;

private:
    std::string data;
    bool knowsLength;
    int64_t position = 0;
};

/** Lets test failures show Strings as text. */
void PrintTo (const String& text, std::ostream* stream);

/** Bytes written as "61 0D 0A" for readable failure messages. */
std::string hexBytes (const std::vector<uint8_t>& bytes);
