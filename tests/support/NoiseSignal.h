#pragma once

#include <cstdint>
#include <vector>

/** Uniform noise in [-1, 1), the same for the same seed: test signals that every code path sees alike. */
std::vector<float> makeNoise (int count, std::uint32_t seed);
