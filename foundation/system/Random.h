#pragma once

#include <cstdint>

/**
    A pseudo-random number source: the 64-bit Mersenne Twister (MT19937-64) with fixed rules for
    turning its outputs into integers of every width, booleans and fractions, so that one seed
    always gives one sequence.

        Random random (42);
        int32_t die = random.nextInt (1, 6);
        double fraction = random.nextDouble();      // 0 to 1, 1 included

    Ranges are inclusive at both ends and min must not exceed max. Used by one thread at a time.
*/
class Random
{
public:
    /** Seeded from the wall clock in milliseconds, taken modulo 2^32. */
    Random();

    explicit Random (unsigned int seed);

    int8_t nextChar();
    int8_t nextChar (int min, int max);
    int16_t nextShort();
    int16_t nextShort (int min, int max);
    int32_t nextInt();
    int32_t nextInt (int min, int max);
    int64_t nextLong();
    int64_t nextLong (long long min, long long max);
    bool nextBool();

    /** Can return exactly 1.0: the largest draws round up when converted. */
    float nextFloat();
    double nextDouble();

private:
    static constexpr int stateSize = 312;

    void seed (uint64_t value);
    uint64_t nextOutput();
    int32_t uniform32 (int32_t min, int32_t max);
    int64_t uniform64 (int64_t min, int64_t max);

    uint64_t state[stateSize];
    int index = 0;
};
