#pragma once

/** The host's render mode: a WAV file (and optionally a saved plug-in state) through a bundle's
    processor into a 32-bit float WAV file, in blocks of the given size at the file's own rate.
    Prints the peak and RMS level of each output channel and the time the processor took. */
struct Renderer
{
    /** 0 on success; otherwise a message on stderr and 1. */
    static int render (const char* bundle, const char* input, const char* output, const char* stateFile, int blockFrames);
};
