#pragma once

/**
    Converts an impulse response from one sample rate to another in one go, the way the engine
    needs it when a response file's rate differs from the host's: libsoxr's conversion at its
    very-high quality (computed in double precision), linear phase, flat to 0.98 of the lower
    Nyquist frequency, on the calling thread, the input fed in pieces and the output written in
    place.

    Exactly outputLength samples are written: what the conversion delivers (time-aligned with the
    input, the filter's delay removed), then zeros. False, with output all zeros, when the
    arguments make no sense or the library refuses, a lack of memory among its reasons.

    @code
        std::vector<float> out (static_cast<int> (n * ratio) + 1);
        resampleImpulseResponse (in, n, out.data(), (int) out.size(), 48000.0, 44100.0);
    @endcode
*/
bool resampleImpulseResponse (const float* input, int inputLength, float* output, int outputLength,
                              double inputRate, double outputRate);
