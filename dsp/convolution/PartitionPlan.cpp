#include "dsp/convolution/PartitionPlan.h"

#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/PlanTimer.h"
#include "dsp/convolution/TailProducts.h"
#include "dsp/convolution/TailSegment.h"
#include "platform/fft/SlicedRealDFT.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
    constexpr int smallestTailedBlockSize = 16;
    constexpr int fewestPartitionsForTails = 32;
    constexpr int largestTailSize = 16384;
    constexpr std::size_t sizeSlots = 32;
    constexpr int headSizes[] = { 4, 8, 16, 32 };   // partitions in the heads of plans with tails
    constexpr int timedCandidates = 3;   // at most, of the plans with tails estimated cheapest
    constexpr int lengthClassesPerOctave = 8;

    // Estimates of close plans swap places when timed: those further off the best are not timed.
    constexpr double closeToBestEstimate = 1.1;

    // Of the uniform plan's time, for tails to be taken: plans timed in turns as the convolver runs
    // them keep their order within a few per cent from one preparation to the next.
    constexpr double clearWin = 0.95;
    constexpr double clearlyFaster = 0.97;   // for a plan estimated dearer to replace one timed before it

    // Of the uniform plan's time: a plan estimated below it has taken at most about half of it
    // when run whole, so its nearer work is not timed and the uniform plan is not timed again.
    constexpr double farBelowUniform = 0.25;

    using Clock = std::chrono::steady_clock;

    template <typename Work>
    double fastestOf (int runs, Work&& work)
    {
        double fastest = 0;
        for (int run = 0; run < runs; ++run)
        {
            const auto start = Clock::now();
            work();
            const double elapsed = std::chrono::duration<double, std::nano> (Clock::now() - start).count();
            fastest = run == 0 ? elapsed : std::min (fastest, elapsed);
        }
        return fastest;
    }

    // Sizes are powers of two: the slot is the exponent, the last slot taking anything larger.
    std::size_t slotOf (int n)
    {
        const auto exponent = static_cast<std::size_t> (std::countr_zero (static_cast<unsigned> (n)));
        return exponent < sizeSlots ? exponent : sizeSlots - 1;
    }

    /** What this machine takes for the pieces of a plan, in ns, measured once per process. */
    class MeasuredCosts
    {
    public:
        /** Per partition and bin, building the far sums of two L-blocks in one walk, over a ring
            that has left the first-level cache as a tail's does. */
        double farPairProducts()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (farPairCost == 0)
            {
                constexpr int partitions = 32, bins = 512;
                PartitionedSpectra responses, inputs;
                responses.resize (partitions, bins);
                inputs.resize (partitions, bins);
                SplitComplexBuffer sum, next;
                sum.resize (bins);
                next.resize (bins);
                farPairCost = fastestOf (10, [&] { TailProducts::farPair (sum, next, responses, inputs, 0, 0, partitions, false, 0, responses.getChunkCount()); })
                            / (partitions * bins);
            }
            return farPairCost;
        }

        /** Per sample, a tail segment of partition size size with only its nearest partitions, run
            at the block size: its transforms, its nearest products and its bookkeeping. */
        double nearestTail (int size, int blockSize)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            double& cost = nearest[slotOf (size)][slotOf (blockSize)];
            if (cost == 0)
            {
                constexpr int partitions = TailSegment::nearestPartitions, periods = 4;
                const int length = (2 + partitions) * size;
                const auto response = allocateAligned<float> (static_cast<std::size_t> (length));
                const auto block = allocateAligned<float> (static_cast<std::size_t> (blockSize));
                TailSegment tail;
                tail.prepare (response.get(), length, 2 * size, size, partitions, blockSize, nullptr, false);
                const int blocks = periods * size / blockSize;
                cost = fastestOf (5, [&]
                {
                    for (int b = 0; b < blocks; ++b)
                    {
                        tail.addOutput (block.get(), 0, blockSize);
                        tail.blockDone (block.get());
                    }
                }) / (periods * size);
            }
            return cost;
        }

    private:
        std::mutex mutex;   // convolvers may be prepared on several threads of a host at once
        double farPairCost = 0;
        double nearest[sizeSlots][sizeSlots] = {};
    };

    MeasuredCosts& measuredCosts()
    {
        static MeasuredCosts costs;
        return costs;
    }

    /** A tail's products beyond its nearest partitions, which are built two L-blocks at a time. */
    double farProductsCost (int size, int partitions)
    {
        const int far = std::max (0, partitions - TailSegment::nearestPartitions);
        return far * (size + 1.0) * measuredCosts().farPairProducts() / (2.0 * size);
    }

    double tailCost (int size, int partitions, int blockSize)
    {
        // What a tail costs besides its far products is timed on a tail of its nearest partitions
        // alone. Amid the head's work a tail costs more, as the two evict each other's data from
        // the nearer caches: this is a lower bound.
        return measuredCosts().nearestTail (size, blockSize) + farProductsCost (size, partitions);
    }

    /** A closer lower bound of a plan's time than its estimate: its nearer work timed as it will
        run, amid the head's, and its far products. */
    double nearerWorkCost (const PartitionPlan& plan, int blockSize)
    {
        double cost = PlanTimer::headWithNearestTails (plan, blockSize);
        for (int t = 0; t < plan.tailCount; ++t)
            cost += farProductsCost (plan.tails[t].size, plan.tails[t].partitions);
        return cost;
    }

    int partitionsFor (int samples, int size)
    {
        return static_cast<int> ((static_cast<long long> (samples) + size - 1) / size);
    }

    /** Timers of plans as the convolver runs them. A plan of a head alone covers only its
        partitions. */
    std::vector<std::unique_ptr<PlanTimer>> timersOf (const std::vector<PartitionPlan>& plans, int length, int blockSize)
    {
        std::vector<std::unique_ptr<PlanTimer>> timers;
        for (const auto& plan : plans)
        {
            const int covered = plan.tailCount == 0 ? std::min (length, plan.headPartitions * blockSize) : length;
            timers.push_back (std::make_unique<PlanTimer> (plan, covered, blockSize));
        }
        return timers;
    }

    std::vector<PlanTimer*> turnsOf (const std::vector<std::unique_ptr<PlanTimer>>& timers)
    {
        std::vector<PlanTimer*> turns;
        for (const auto& timer : timers)
            turns.push_back (timer.get());
        return turns;
    }

    /** Per output sample, by partition count, the heads of the plans with tails, each alone as
        the convolver runs it: its transforms, and its sums, which are made ahead for several
        blocks at once where the ring has left the nearest cache. */
    std::map<int, double> headCosts (int length, int blockSize)
    {
        std::vector<PartitionPlan> heads;
        for (int partitions : headSizes)
        {
            if (partitions * blockSize < length)
            {
                heads.emplace_back();
                heads.back().headPartitions = partitions;
            }
        }

        const auto timers = timersOf (heads, length, blockSize);
        const auto times = PlanTimer::nanosecondsPerSample (turnsOf (timers), PlanTimer::estimating);
        std::map<int, double> costs;
        for (std::size_t i = 0; i < heads.size(); ++i)
            costs[heads[i].headPartitions] = times[i];
        return costs;
    }

    /** An estimate of the uniform plan's time from the two largest heads: the largest, plus what
        each partition more added there for every partition the uniform plan has more. It came
        within 0.7 to 1.5 times the uniform plan's time at 20,000 to 90,000 samples; 0 where fewer
        than two heads were timed. */
    double uniformFromHeads (int partitions, const std::map<int, double>& heads)
    {
        if (heads.size() < 2)
            return 0;
        const auto largest = std::prev (heads.end()), before = std::prev (largest);
        const double perPartition = std::max (0.0, (largest->second - before->second) / (largest->first - before->first));
        return largest->second + (partitions - largest->first) * perPartition;
    }

    /** What a plan with tails is made of, whatever the length it covers. */
    struct Shape
    {
        int headPartitions = 0, perSegment = 0, cap = 0;
    };

    /** A head of headPartitions, then segments as large as their start allows (up to cap), each
        of at most perSegment partitions but the last. Leading, the head is a quarter shorter and
        the first segment keeps the size the whole head allows: its output then leads by half its
        partition, the same work but for the head's quarter. False when it needs too many segments. */
    bool layOut (PartitionPlan& plan, int length, int blockSize, int headPartitions, int perSegment, int cap, bool leading = false)
    {
        const auto sizeAt = [cap] (int offset) { return std::min (cap, static_cast<int> (std::bit_floor (static_cast<unsigned> (offset / 2)))); };
        const int firstSize = sizeAt (headPartitions * blockSize);
        plan.headPartitions = leading && headPartitions % 4 == 0 ? headPartitions / 4 * 3 : headPartitions;
        plan.tailCount = 0;
        int offset = plan.headPartitions * blockSize;

        while (offset < length)
        {
            const int size = plan.tailCount == 0 ? firstSize : sizeAt (offset);
            const int wanted = size == cap ? partitionsFor (length - offset, size) : perSegment;
            const int partitions = std::min (wanted, partitionsFor (length - offset, size));

            if (plan.tailCount > 0 && plan.tails[plan.tailCount - 1].size == size)
                plan.tails[plan.tailCount - 1].partitions += partitions;
            else if (plan.tailCount == PartitionPlan::largestTailCount)
                return false;
            else
                plan.tails[plan.tailCount++] = { offset, size, partitions };

            offset += partitions * size;
        }

        return true;
    }

    /** The head as it runs, plus the tails alone: the uniform plan's cost, and a lower bound of
        any other's. */
    double costOf (const PartitionPlan& plan, int blockSize, const std::map<int, double>& heads)
    {
        double cost = heads.at (plan.headPartitions);
        for (int t = 0; t < plan.tailCount; ++t)
            cost += tailCost (plan.tails[t].size, plan.tails[t].partitions, blockSize);
        return cost;
    }

    bool sameLayout (const PartitionPlan& a, const PartitionPlan& b)
    {
        if (a.headPartitions != b.headPartitions || a.tailCount != b.tailCount)
            return false;
        for (int t = 0; t < a.tailCount; ++t)
            if (a.tails[t].size != b.tails[t].size || a.tails[t].partitions != b.tails[t].partitions)
                return false;
        return true;
    }

    struct Candidate
    {
        PartitionPlan plan;
        Shape shape;
    };

    /** Whether every tail's transforms run on our own passes, where the processor has them: a
        segment on FFTW's has its plans measured first, which takes longer than timing all the
        plans with tails. */
    bool transformsReady (const PartitionPlan& plan)
    {
        for (int t = 0; t < plan.tailCount; ++t)
            if (! SlicedRealDFT::servesOnOwnPasses (2 * static_cast<std::size_t> (plan.tails[t].size)))
                return false;
        return true;
    }

    /** The plans with tails for a response, cheapest estimate first, each layout once. Segments of
        more than an eighth of the response cover too little of it to pay for their transforms, and
        measuring what they cost would take longer than any other part of a plan. Where some plans
        have every tail on our own passes, only those are considered: the larger segments they
        have are the ones that win. */
    std::vector<Candidate> plansWithTails (int length, int blockSize, const std::map<int, double>& heads)
    {
        const int largestCap = std::min (largestTailSize, std::max (2 * blockSize, static_cast<int> (std::bit_floor (static_cast<unsigned> (length / 8)))));
        std::vector<Candidate> layouts;
        for (int headPartitions : headSizes)
        {
            for (int perSegment : { 2, 4, 8, 16 })
            {
                for (int cap = 2 * blockSize; cap <= largestCap; cap *= 2)
                {
                    Candidate candidate { {}, { headPartitions, perSegment, cap } };
                    if (headPartitions * blockSize < length && layOut (candidate.plan, length, blockSize, headPartitions, perSegment, cap)
                        && std::none_of (layouts.begin(), layouts.end(), [&] (const Candidate& c) { return sameLayout (c.plan, candidate.plan); }))
                        layouts.push_back (candidate);
                }
            }
        }

        const bool anyReady = std::any_of (layouts.begin(), layouts.end(), [] (const Candidate& c) { return transformsReady (c.plan); });
        std::vector<Candidate> plans;
        for (auto& candidate : layouts)
        {
            if (anyReady && ! transformsReady (candidate.plan))
                continue;
            candidate.plan.nanosecondsPerSample = costOf (candidate.plan, blockSize, heads);
            plans.push_back (candidate);
        }

        std::sort (plans.begin(), plans.end(), [] (const Candidate& a, const Candidate& b) { return a.plan.nanosecondsPerSample < b.plan.nanosecondsPerSample; });
        return plans;
    }

    /** Lengths are timed by class: a few per octave, each timed at its longest length. Plans for
        lengths that close differ only in how far the last segment reaches, so one timing serves a
        whole folder of responses, each trimmed to a length of its own. */
    int classLengthOf (int length, int blockSize)
    {
        const int quantum = std::max (blockSize, static_cast<int> (std::bit_floor (static_cast<unsigned> (length))) / lengthClassesPerOctave);
        return (length + quantum - 1) / quantum * quantum;
    }

    /** For one response length and block size: the uniform plan, timed, and the fastest plan with
        tails, timed where it might win, else the cheapest estimate; the uniform plan where no plan
        with tails fits. */
    struct Timed
    {
        PartitionPlan uniform, fastest;
        Shape fastestShape;   // of the fastest plan, where it has tails
        bool fastestTimed = false;
    };

    /** What was timed, kept per length and block size: a host rebuilds its convolvers at the same
        sizes again and again, and one choice per process keeps them all alike. */
    class TimedPlans
    {
    public:
        Timed of (int length, int blockSize)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto key = std::make_pair (length, blockSize);
            if (const auto found = timed.find (key); found != timed.end())
                return found->second;

            Timed result;
            result.uniform.headPartitions = partitionsFor (length, blockSize);
            const auto heads = headCosts (length, blockSize);
            const auto plans = plansWithTails (length, blockSize, heads);

            // Where every plan close to the best estimate is far below an estimate of the uniform
            // plan's time from the heads (long responses at small blocks), the estimate stands for
            // it: the plans with tails then ran in a fifth to a third of the uniform plan's time,
            // and timing it, the longest part of the planning, could not change the choice.
            std::unique_ptr<PlanTimer> uniformTimer;
            const double uniformEstimate = uniformFromHeads (result.uniform.headPartitions, heads);
            const bool uniformEstimated = ! plans.empty()
                                     && closeToBestEstimate * plans.front().plan.nanosecondsPerSample <= farBelowUniform * uniformEstimate;
            if (uniformEstimated)
            {
                result.uniform.nanosecondsPerSample = uniformEstimate;
            }
            else
            {
                uniformTimer = std::make_unique<PlanTimer> (result.uniform, length, blockSize);
                result.uniform.nanosecondsPerSample = PlanTimer::nanosecondsPerSample ({ uniformTimer.get() }, PlanTimer::estimating).front();
            }

            result.fastest = result.uniform;
            if (! plans.empty())
            {
                result.fastest = plans.front().plan;
                result.fastestShape = plans.front().shape;
            }

            // Estimates rank the plans; the few best are timed beside the uniform one, and that
            // decides. A plan whose estimate or nearer work, lower bounds both, exceeds the uniform
            // plan's time is slower than it and is not timed; where none is left, the uniform plan
            // stands on its brief timing, as it does where the best estimate is far below it.

            std::vector<PartitionPlan> contenders { result.uniform };
            std::vector<Shape> shapes { Shape {} };
            for (std::size_t i = 0; i < plans.size() && i < timedCandidates; ++i)
            {
                const auto& plan = plans[i].plan;
                if (plan.nanosecondsPerSample > closeToBestEstimate * plans.front().plan.nanosecondsPerSample
                    || plan.nanosecondsPerSample > result.uniform.nanosecondsPerSample)
                    break;
                if (plan.nanosecondsPerSample <= farBelowUniform * result.uniform.nanosecondsPerSample
                    || nearerWorkCost (plan, blockSize) <= result.uniform.nanosecondsPerSample)
                {
                    contenders.push_back (plan);
                    shapes.push_back (plans[i].shape);
                }
            }

            if (contenders.size() == 1)
            {
                timed.emplace (key, result);
                return result;
            }

            // A plan already slower than the uniform one after the first runs is left out of the
            // rest, which decide between the others. The uniform plan runs on with its first timer,
            // where it has one; one far behind is freed first, for the others to reuse its memory.
            const bool uniformFarBehind = plans.front().plan.nanosecondsPerSample <= farBelowUniform * result.uniform.nanosecondsPerSample;
            if (uniformFarBehind)
                uniformTimer.reset();
            auto timers = timersOf (std::vector<PartitionPlan> (contenders.begin() + 1, contenders.end()), length, blockSize);
            timers.insert (timers.begin(), std::move (uniformTimer));
            auto turns = turnsOf (timers);
            if (uniformFarBehind)
                turns.erase (turns.begin());
            auto times = PlanTimer::nanosecondsPerSample (turns, PlanTimer::estimating);
            if (uniformFarBehind)
                times.insert (times.begin(), result.uniform.nanosecondsPerSample);
            std::vector<std::size_t> close;
            if (! uniformFarBehind)
                close.push_back (0);
            for (std::size_t i = 1; i < contenders.size(); ++i)
                if (times[i] <= times.front())
                    close.push_back (i);
            if (close.size() > 1)
            {
                turns.clear();
                for (auto i : close)
                    turns.push_back (timers[i].get());
                const auto closeTimes = PlanTimer::nanosecondsPerSample (turns, PlanTimer::deciding - PlanTimer::estimating);
                for (std::size_t c = 0; c < close.size(); ++c)
                    times[close[c]] = closeTimes[c];
            }

            result.uniform.nanosecondsPerSample = times.front();
            for (std::size_t i = 1; i < contenders.size(); ++i)
            {
                if (i == 1 || times[i] < clearlyFaster * result.fastest.nanosecondsPerSample)
                {
                    result.fastest = contenders[i];
                    result.fastest.nanosecondsPerSample = times[i];
                    result.fastestShape = shapes[i];
                }
                result.fastestTimed = true;
            }

            timed.emplace (key, result);
            return result;
        }

    private:
        std::mutex mutex;   // convolvers may be prepared on several threads of a host at once
        std::map<std::pair<int, int>, Timed> timed;
    };

    TimedPlans& timedPlans()
    {
        static TimedPlans plans;
        return plans;
    }
}

PartitionPlan PartitionPlan::choose (int length, int blockSize, Choice choice)
{
    PartitionPlan uniform;
    uniform.headPartitions = partitionsFor (length, blockSize);

    const bool tailsPossible = blockSize >= smallestTailedBlockSize && uniform.headPartitions >= fewestPartitionsForTails;
    if (choice == Choice::uniform || ! tailsPossible)
        return uniform;

    const Timed timed = timedPlans().of (classLengthOf (length, blockSize), blockSize);

    // Timings wander on a busy machine: tails must win clearly to be worth their extra parts.
    if (choice == Choice::automatic && (! timed.fastestTimed || timed.fastest.nanosecondsPerSample > clearWin * timed.uniform.nanosecondsPerSample))
    {
        uniform.nanosecondsPerSample = timed.uniform.nanosecondsPerSample;
        return uniform;
    }

    // The fastest shape of the class, laid out over this length with its first segment leading.
    // The shapes are ranked without a lead, which only takes a quarter of the head off the same
    // tails: ranked with it, larger tails won alone that lost beside other plug-ins' blocks.
    const Shape& shape = timed.fastestShape;
    PartitionPlan plan;
    if (timed.fastest.tailCount == 0 || shape.headPartitions * blockSize >= length
        || ! layOut (plan, length, blockSize, shape.headPartitions, shape.perSegment, shape.cap, true))
    {
        uniform.nanosecondsPerSample = timed.uniform.nanosecondsPerSample;
        return uniform;
    }
    plan.nanosecondsPerSample = timed.fastest.nanosecondsPerSample;
    return plan;
}
