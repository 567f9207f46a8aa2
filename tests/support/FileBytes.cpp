/*
 * Reads and writes whole files as raw bytes. Both writeFileBytes overloads share one writer, which
 * truncates the file and reports failure by exception.
 */
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
    void writeBytes (const std::string& path, const char* data, size_t count)
    {
        std::ofstream output (path, std::ios::binary | std::ios::trunc);
        output.write (data, static_cast<std::streamsize> (count));
        // Closing before the check means that a failure to flush at close is reported too.
        output.close();

        if (! output)
            throw std::runtime_error ("cannot write " + path);
    }
}

std::vector<uint8_t> readFileBytes (const std::string& path)
{
    std::ifstream input (path, std::ios::binary);
    // istreambuf_iterator takes every byte unformatted; a stream that failed to open yields none.
    return { std::istreambuf_iterator<char> (input), std::istreambuf_iterator<char>() };
}

void writeFileBytes (const std::string& path, const std::string& bytes)
{
    writeBytes (path, bytes.data(), bytes.size());
}

void writeFileBytes (const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeBytes (path, reinterpret_cast<const char*> (bytes.data()), bytes.size());
}
