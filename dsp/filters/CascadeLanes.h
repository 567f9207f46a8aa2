#pragma once

#include "dsp/filters/TBaseFilter.h"

/**
    Runs up to four cascades of first- and second-order sections side by side, one cascade per
    SIMD lane, each through its own input and output. A cascade's recursion is one long chain of
    dependent operations per sample; four of them share the chain's latency.

    Each lane computes exactly what its sections' own processSample() computes (the direct form I
    of TBilinearFilterExtended and TBiquadraticFilter: the same single-precision operations in
    the same order), so a cascade run here and one run section by section agree to the bit. That
    matters: rounding inside a low resonance in single precision is amplified to about -85 dB
    of the signal, so any other order of the operations would be heard in a comparison.

    @code
        CascadeLanes lanes;
        lanes.load(0, left.sections, left.count);      // coefficients and histories
        lanes.load(1, right.sections, right.count);
        const float* inputs[] = { inLeft, inRight };
        float* outputs[] = { outLeft, outRight };
        lanes.process(inputs, outputs, 2, frames);
        lanes.store(0, left.sections, left.count);     // histories back
        lanes.store(1, right.sections, right.count);
    @endcode

    A lane may also mix its cascade's output with its input, output = input * dry + cascade * wet,
    as the cabinet's resonance does.
*/
class CascadeLanes
{
public:
    static constexpr int maxLanes = 4;
    static constexpr int maxSections = 4;

    /** True when every section is of order 1 or 2 with two samples of history each, and there
        are at most maxSections of them: the cascades this class runs exactly. */
    static bool canRun(const TBaseFilter<float>* const* sections, int count) noexcept;

    /** Takes the coefficients and histories of a cascade that canRun() accepts into the lane;
        sections beyond count pass their input on unchanged. */
    void load(int lane, const TBaseFilter<float>* const* sections, int count) noexcept;
    /** Gives the lane's histories back to the sections it was loaded from. */
    void store(int lane, TBaseFilter<float>* const* sections, int count) const noexcept;

    /** A cascade's coefficients and histories side by side, as load() takes them from its
        sections: a caller that keeps one beside its other state loads from it rather than from
        sections that lie apart, each a cache miss away once a long convolution has run. */
    struct Snapshot
    {
        float b0[maxSections] { 1.0f, 1.0f, 1.0f, 1.0f };
        float b1[maxSections] {}, b2[maxSections] {}, a1[maxSections] {}, a2[maxSections] {};
        float x1[maxSections] {}, x2[maxSections] {}, y1[maxSections] {}, y2[maxSections] {};
        int count = 0;
        unsigned secondOrders = 0;
    };

    /** Fills the snapshot from a cascade; false, leaving it unfit for load(), where canRun() is. */
    static bool take(Snapshot& snapshot, const TBaseFilter<float>* const* sections, int count) noexcept;
    /** As load() from the sections the snapshot was taken of, with the histories it holds. */
    void load(int lane, const Snapshot& snapshot) noexcept;
    /** The lane's histories into the snapshot. */
    void store(int lane, Snapshot& snapshot) const noexcept;

    /** Output of the lane = input * dry + cascade output * wet, computed in that order. Without
        a call no lane mixes; after one, lanes left alone mix with dry 0 and wet 1, which for a
        finite input is the cascade's output alone. */
    void setMix(int lane, float dry, float wet) noexcept;

    /** Runs lanes 0 .. laneCount - 1 over frames samples; an output may be its own lane's input
        but no other lane's. Without outputs (null) the cascades only follow their inputs: for
        lanes that would keep their input alone (dry 1, wet 0), whose output is the input. */
    void process(const float* const* inputs, float* const* outputs, int laneCount, int frames) noexcept;

private:
    struct alignas(16) Vector
    {
        float lane[maxLanes];
    };

    /** Until load() fills a lane, its section passes the input on, with histories of zeros. */
    struct Section
    {
        Vector b0 { { 1.0f, 1.0f, 1.0f, 1.0f } };
        Vector b1 {}, b2 {}, a1 {}, a2 {};
        Vector x1 {}, x2 {}, y1 {}, y2 {};
    };

    Section sections[maxSections];
    Vector dry { { 0.0f, 0.0f, 0.0f, 0.0f } }, wet { { 1.0f, 1.0f, 1.0f, 1.0f } };
    bool mixing = false;
    int sectionCount = 0;
    unsigned secondOrders = 0;   // bit k: section k is of second order in some lane
};
