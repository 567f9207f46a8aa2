#include "dsp/audiofile/AudioFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// Impulse-response files come from anywhere: the reader gets arbitrary bytes as a file and must
// answer with a code, never crash, hang or trip a sanitizer.

namespace
{
    /** One file in memory for the whole run, reached by a path: a file on disk would make the
        fuzzer many times slower. */
    struct ScratchFile
    {
        int descriptor = memfd_create ("velto-audiofile-fuzz", 0);
        std::string path = "/proc/self/fd/" + std::to_string (descriptor);

        ~ScratchFile() { close (descriptor); }

        void write (const uint8_t* data, size_t size) const
        {
            if (descriptor < 0 || ftruncate (descriptor, 0) != 0
                || (size != 0 && pwrite (descriptor, data, size, 0) != ssize_t (size)))
                std::abort();
        }
    };

    // Reads every sample, so that a wrong size or offset shows as an out-of-bounds access.
    void touchSamples (AudioFile& file)
    {
        volatile float sum = file.peak();
        for (uint16_t channel = 0; channel < file.channelCount(); ++channel)
            if (const float* samples = file.channelData (channel, false))
                for (uint32_t frame = 0; frame < file.frameCount(); ++frame)
                    sum = sum + samples[frame];
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const ScratchFile scratch;
    scratch.write (data, size);
    const char* path = scratch.path.c_str();

    AudioFile file;
    if (file.read (path, 0, 0, false) == AudioFile::ok)
        touchSamples (file);
    if (file.read (path, 0, 20000, true) == AudioFile::ok)
        touchSamples (file);
    if (file.read (path, 3, 5, false) == AudioFile::ok)
        touchSamples (file);
    return 0;
}
