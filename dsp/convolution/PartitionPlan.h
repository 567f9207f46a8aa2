#pragma once

/**
    How the convolver cuts a response: a head of uniform partitions at its block size B, then,
    for long responses at small blocks, tail segments of larger partitions whose transforms cost
    far less per sample than hundreds of small partitions do.

    The plan is chosen by what it costs on this machine, so it follows the processor and caches it
    runs on rather than a fixed table, once per process, block size and class of response lengths
    (eight to an octave, timed at the class's longest length and laid out over each length), on the
    thread that prepares convolvers. The heads of the plans with tails are timed briefly as the
    convolver runs them; with the costs of tails measured alone they rank the plans. The uniform
    plan is timed so too, unless those plans are far below what the heads make of it. A tail
    only costs more amid the head's work, so a plan whose estimate exceeds the uniform plan's time
    is never timed, nor one whose head, run with its tails' nearest partitions beside it, already
    takes longer. The best few others are timed whole beside the uniform plan (PlanTimer), those
    that fall behind it dropped early. Tails are taken only where they run clearly faster than the
    uniform plan. A segment of partition size L starts at least 1.5L into the response, where its
    evenly spread work is ready in time.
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
        and may time plans for some milliseconds the first time a class of lengths is seen. */
    static PartitionPlan choose (int length, int blockSize, Choice choice);

    int headPartitions = 0;
    int tailCount = 0;
    Tail tails[largestTailCount] = {};
    double nanosecondsPerSample = 0;   // as timed or estimated when chosen; 0 where tails were not considered
};
