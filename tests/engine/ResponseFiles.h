#pragma once

#include "support/FileBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

/** Mono 32-bit float WAV files for the engine's tests, and a decaying noise to fill them. */
namespace ResponseFiles
{
    inline void putLittleEndian (std::string& bytes, uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes += char ((value >> (8 * i)) & 0xff);
    }

    inline void writeMonoFloatWav (const std::string& path, uint32_t rate, const std::vector<float>& samples)
    {
        const auto dataBytes = uint32_t (samples.size() * 4);
        std::string bytes = "RIFF";
        putLittleEndian (bytes, 36 + dataBytes, 4);
        bytes += "WAVEfmt ";
        putLittleEndian (bytes, 16, 4);
        putLittleEndian (bytes, 3, 2);
        putLittleEndian (bytes, 1, 2);
        putLittleEndian (bytes, rate, 4);
        putLittleEndian (bytes, rate * 4, 4);
        putLittleEndian (bytes, 4, 2);
        putLittleEndian (bytes, 32, 2);
        bytes += "data";
        putLittleEndian (bytes, dataBytes, 4);
        for (const float sample : samples)
        {
            uint32_t word;
            std::memcpy (&word, &sample, 4);
            putLittleEndian (bytes, word, 4);
        }
        writeFileBytes (path, bytes);
    }

    /** Deterministic noise decaying to decay at its end (never below it, so nothing is trimmed). */
    inline std::vector<float> decayingNoise (int frames, uint32_t seed, float decay = 0.05f)
    {
        std::vector<float> samples (static_cast<size_t> (frames));
        uint32_t state = seed;
        for (int i = 0; i < frames; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float noise = float (int32_t (state >> 8) - (1 << 23)) / float (1 << 23);
            const float envelope = std::pow (decay, float (i) / float (frames));
            samples[size_t (i)] = noise * envelope + (noise >= 0.0f ? 0.01f : -0.01f) * envelope;
        }
        return samples;
    }

    /** Writes every response file a bank text names under "${documents}" into documents, each
        of its own length (2000 samples more than the one before, in the order first named), as
        the responses a user has installed differ. */
    inline void writeNamedResponses (const std::string& bankText, const std::string& documents, uint32_t rate)
    {
        const std::string placeholder = "${documents}";
        std::vector<std::string> written;
        for (size_t at = bankText.find (placeholder); at != std::string::npos; at = bankText.find (placeholder, at + 1))
        {
            const size_t start = at + placeholder.size();
            const std::string relative = bankText.substr (start, bankText.find ('"', start) - start);
            if (std::find (written.begin(), written.end(), relative) != written.end())
                continue;
            const std::string path = documents + relative;
            std::filesystem::create_directories (std::filesystem::path (path).parent_path());
            const int length = 4000 + 2000 * int (written.size());
            writeMonoFloatWav (path, rate, decayingNoise (length, uint32_t (written.size()) + 1u));
            written.push_back (relative);
        }
    }
}
