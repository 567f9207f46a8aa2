#pragma once

/**
    How the convolver cuts a response: a head of uniform partitions at its block size B, then,
    for long responses at small blocks, tail segments of larger partitions whose transforms cost
    far less per sample than hundreds of small partitions do.

    The plan is chosen from measured costs of this machine's transforms and multiply-accumulates
    (measured once per process and size, on the thread that prepares convolvers), so it follows
    the processor and cache it runs on rather than a fixed table. A segment of partition size L
    starts at least 2L into the response, where its evenly spread work is ready in time.
*/
struct PartitionPlan
{
    enum class Choice
    {
        automatic,    // the cheaper of uniform and the best non-uniform plan
        uniform,      // head only
        nonUniform    // the best plan with tail segments, where the response is long enough for one
    };

    struct Tail
    {
        int offset, size, partitions;
    };

    static constexpr int largestTailCount = 12;

    /** The plan for a response of length samples at block size blockSize (a power of two). Allocates
        and may measure for a few milliseconds the first time a size is seen. */
    static PartitionPlan choose (int length, int blockSize, Choice choice);

    int headPartitions = 0;
    int tailCount = 0;
    Tail tails[largestTailCount] = {};
    double nanosecondsPerSample = 0;   // predicted; 0 where nothing was measured
};
