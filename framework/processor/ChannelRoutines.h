#pragma once

#include <algorithm>
#include <cstring>

/**
    The plain copies and fills behind bypass and silence: whole channels of frames samples,
    in place when source and destination are the same buffer.
*/
namespace ChannelRoutines
{
template <typename Sample>
void zero (Sample* channel, int frames)
{
    if (frames > 0)
        std::memset (channel, 0, static_cast<std::size_t> (frames) * sizeof (Sample));
}

template <typename Sample>
void copy (const Sample* source, Sample* destination, int frames)
{
    if (frames > 0 && source != destination)
        std::memmove (destination, source, static_cast<std::size_t> (frames) * sizeof (Sample));
}

/** Zeroes channels 0 .. count − 1. */
template <typename Sample>
void zeroAll (Sample* const* channels, int count, int frames)
{
    for (int channel = 0; channel < count; ++channel)
        zero (channels[channel], frames);
}

/** Copies each input to the output of the same index, as far as both counts reach. */
template <typename Sample>
void copyMatching (const Sample* const* inputs, Sample* const* outputs, int inputCount, int outputCount, int frames)
{
    const int count = std::min (inputCount, outputCount);
    for (int channel = 0; channel < count; ++channel)
        copy (inputs[channel], outputs[channel], frames);
}
}
