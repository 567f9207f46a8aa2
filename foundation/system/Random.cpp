/*
 * Produces 64-bit words from a state table that seed fills from one value and nextOutput renews
 * one word at a time, tempering each word it returns. uniform32 and uniform64 turn words into
 * evenly spread integers in an inclusive range by masking and rejection; the typed next* methods
 * pass their type's limits.
 */
#include "foundation/system/Random.h"

#include "foundation/system/WallClock.h"

namespace
{
    constexpr int shiftDistance = 156;
    constexpr uint64_t twistMatrix = 0xB5026F5AA96619E9ull;
    constexpr uint64_t upperMask = 0xFFFFFFFF80000000ull;   // the top 33 bits
    constexpr uint64_t lowerMask = 0x000000007FFFFFFFull;   // the low 31 bits

    /** The low bits that cover every value below range: 2^w is the smallest power of two >= range. */
    uint64_t maskCovering (uint64_t range)
    {
        // For range 6, range - 1 is 5 (101) and the shifts spread its top bit down to give 7
        // (111); callers pass range of at least 2, so range - 1 never wraps.
        uint64_t mask = range - 1;
        mask |= mask >> 1;
        mask |= mask >> 2;
        mask |= mask >> 4;
        mask |= mask >> 8;
        mask |= mask >> 16;
        mask |= mask >> 32;
        return mask;
    }
}

Random::Random()
{
    seed (static_cast<uint32_t> (wallClockMilliseconds()));
}

Random::Random (unsigned int seedValue)
{
    seed (seedValue);
}

void Random::seed (uint64_t value)
{
    state[0] = value;
    for (int i = 1; i < stateSize; ++i)
        state[i] = 6364136223846793005ull * (state[i - 1] ^ (state[i - 1] >> 62)) + static_cast<uint64_t> (i);
    index = 0;
}

uint64_t Random::nextOutput()
{
    // The state is renewed one word at a time just before that word is used; the words it reads
    // are exactly those a whole-table renewal would read at that step.
    const uint64_t mixed = (state[index] & upperMask) | (state[(index + 1) % stateSize] & lowerMask);
    // The renewed word combines the word shiftDistance ahead with mixed shifted right, xored with
    // twistMatrix when mixed's lowest bit is set.
    state[index] = state[(index + shiftDistance) % stateSize] ^ (mixed >> 1) ^ ((mixed & 1u) != 0 ? twistMatrix : 0);

    // The table keeps the untempered word; only the returned copy goes through the shifts below.
    uint64_t x = state[index];
    index = (index + 1) % stateSize;

    x ^= (x >> 29) & 0x5555555555555555ull;
    x ^= (x << 17) & 0x71D67FFFEDA60000ull;
    x ^= (x << 37) & 0xFFF7EEE000000000ull;
    x ^= x >> 43;
    return x;
}

int32_t Random::uniform32 (int32_t min, int32_t max)
{
    if (min == max)
        return min;

    // Unsigned arithmetic avoids overflow: for -128 to 127, range is 256 and the mask 255.
    const uint32_t range = static_cast<uint32_t> (max) - static_cast<uint32_t> (min) + 1u;
    // Only the full 32-bit span wraps range to zero, and any 32 bits are then already uniform.
    if (range == 0)
        return static_cast<int32_t> (static_cast<uint32_t> (nextOutput()));

    const uint64_t mask = maskCovering (range);
    uint64_t value = nextOutput() & mask;
    // Values at or above range are drawn again; the mask is below twice range, so each draw is
    // kept with probability over one half.
    while (value >= range)
        value = nextOutput() & mask;

    return static_cast<int32_t> (static_cast<uint32_t> (min) + static_cast<uint32_t> (value));
}

int64_t Random::uniform64 (int64_t min, int64_t max)
{
    if (min == max)
        return min;

    const uint64_t range = static_cast<uint64_t> (max) - static_cast<uint64_t> (min) + 1u;
    if (range == 0)
        return static_cast<int64_t> (nextOutput());

    const uint64_t mask = maskCovering (range);
    uint64_t value = nextOutput() & mask;
    while (value >= range)
        value = nextOutput() & mask;

    return static_cast<int64_t> (static_cast<uint64_t> (min) + value);
}

int8_t Random::nextChar()                       { return static_cast<int8_t> (uniform32 (-128, 127)); }
int8_t Random::nextChar (int min, int max)      { return static_cast<int8_t> (uniform32 (min, max)); }
int16_t Random::nextShort()                     { return static_cast<int16_t> (uniform32 (-32768, 32767)); }
int16_t Random::nextShort (int min, int max)    { return static_cast<int16_t> (uniform32 (min, max)); }
int32_t Random::nextInt()                       { return uniform32 (INT32_MIN, INT32_MAX); }
int32_t Random::nextInt (int min, int max)      { return uniform32 (min, max); }
int64_t Random::nextLong()                      { return uniform64 (INT64_MIN, INT64_MAX); }
int64_t Random::nextLong (long long min, long long max) { return uniform64 (min, max); }
bool Random::nextBool()                         { return uniform32 (0, 1) == 1; }

float Random::nextFloat()
{
    const auto n = static_cast<float> (nextOutput() & 0x7FFFFFFFull);
    return n * 0x1p-31f;
}

double Random::nextDouble()
{
    const auto n = static_cast<double> (nextOutput() & 0x7FFFFFFFFFFFFFFFull);
    return n * 0x1p-63;
}
