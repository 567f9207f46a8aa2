/*
 * Fills count samples uniformly from [-1, 1) using a Mersenne Twister seeded with seed, so equal
 * seeds give equal signals.
 */
#include "support/NoiseSignal.h"

#include <random>

std::vector<float> makeNoise (int count, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> noise (static_cast<std::size_t> (count));
    for (auto& value : noise)
        value = distribution (generator);
    return noise;
}
