#include "engine/NonFiniteOutputGuard.h"

#include <cmath>

template <typename Sample>
bool NonFiniteOutputGuard::clean (Sample* const* channels, int channelCount, int frames)
{
    bool failed = false;
    for (int c = 0; c < channelCount; ++c)
    {
        Sample* const samples = channels[c];
        Sample sum = 0;
        for (int i = 0; i < frames; ++i)
            sum += samples[i];
        if (std::isfinite (sum))
            continue;

        failed = true;
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0;
    }
    return failed;
}

template bool NonFiniteOutputGuard::clean (float* const*, int, int);
template bool NonFiniteOutputGuard::clean (double* const*, int, int);
