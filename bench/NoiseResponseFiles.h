#pragma once

#include "dsp/audiofile/AudioFile.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

/** Cabinet-like responses for benchmarks that load files: decaying noise written as 24-bit WAV
    files into a temporary folder, which goes away with the object. */
class NoiseResponseFiles
{
public:
    struct Shape
    {
        uint32_t frames;
        uint16_t channels;
        int32_t sampleRate;
        uint32_t channelMask;
        float decayFrames;
        unsigned seed;
    };

    NoiseResponseFiles (int count, const Shape& shape)
    {
        char pattern[] = "/tmp/velto-bench-XXXXXX";
        if (::mkdtemp (pattern) == nullptr)
            return;
        folder = pattern;
        std::mt19937 random (shape.seed);
        std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
        for (int i = 0; i < count; ++i)
        {
            AudioFile file;
            if (file.allocate (shape.frames, shape.channels, 24, shape.sampleRate, shape.channelMask) != AudioFile::ok)
                return;
            for (uint16_t channel = 0; channel < shape.channels; ++channel)
            {
                float* samples = file.channelData (channel, false);
                for (uint32_t k = 0; k < shape.frames; ++k)
                    samples[k] = noise (random) * std::exp (-float (k) / shape.decayFrames);
            }
            paths.push_back (folder + "/cabinet" + std::to_string (i) + ".wav");
            if (file.writeWav (paths.back().c_str()) != AudioFile::ok)
                return;
        }
        written = true;
    }

    ~NoiseResponseFiles()
    {
        for (const auto& path : paths)
            std::remove (path.c_str());
        if (! folder.empty())
            ::rmdir (folder.c_str());
    }

    NoiseResponseFiles (const NoiseResponseFiles&) = delete;
    NoiseResponseFiles& operator= (const NoiseResponseFiles&) = delete;

    /** False when a file could not be written; the benchmark cannot run then. */
    bool allWritten() const noexcept { return written; }

    const char* path (int index) const { return paths[size_t (index)].c_str(); }

    /** The first channel of a response file as written, for checking what a plug-in plays. */
    static std::vector<double> firstChannel (const char* path, uint32_t frames)
    {
        AudioFile file;
        file.read (path, 0, frames, false);
        const float* samples = file.channelData (0, false);
        return samples != nullptr ? std::vector<double> (samples, samples + file.frameCount()) : std::vector<double> {};
    }

private:
    std::string folder;
    std::vector<std::string> paths;
    bool written = false;
};
