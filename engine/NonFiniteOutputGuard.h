#pragma once

#include <cstdint>

/**
    Keeps non-finite output from the host: a NaN or infinity in a block would otherwise reach
    the speakers and often mute the host's whole bus. Each channel is summed in index order in
    its own precision; a channel whose sum is not finite gets its NaN and infinite samples set
    to 0 (finite samples whose sum merely overflowed are kept). Every channel is examined, so a
    failing left channel does not let the right one through unchecked.
*/
class NonFiniteOutputGuard
{
public:
    /** True when some channel's sum was not finite: the caller then resets its chain. */
    template <typename Sample>
    static bool clean (Sample* const* channels, int channelCount, int frames);

    /** True when single-precision channels of frames samples, whose bit patterns or-ed together
        give either, need no cleaning: clean() would change nothing and return false. A caller
        that writes the samples anyway gathers the pattern on the way and skips a pass over them. */
    static bool passes (std::uint32_t either, int frames) noexcept;
};
