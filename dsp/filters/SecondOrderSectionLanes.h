#pragma once

/** A second-order section at work: the coefficients in use and the histories of its processing
    step (SecondOrderSection::processSample's, with the output rounded to single precision). */
struct RunningSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void resetState() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};

/**
    Runs up to four chains of two second-order sections each (the cabinet's high-pass, then its
    low-pass) side by side, one chain per lane, in place, and scales each chain's output by its
    level. Per sample and section: v = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in double precision;
    the output is (1 - mix) x, formed in single precision, plus mix v, summed in double precision
    and stored as a float; the histories keep the unmixed v. A section whose mix is 0 passes its
    input on unchanged and still follows it, so that mixing it in later starts from its state.

    @code
        SecondOrderSectionLanes lanes;
        lanes.load(0, leftSections, leftMixes, leftLevel);
        lanes.load(1, rightSections, rightMixes, rightLevel);
        float* samples[] = { left, right };
        lanes.process(samples, 2, frames);
        lanes.store(0, leftSections);
        lanes.store(1, rightSections);
    @endcode

    The terms are summed in an order that keeps one multiply and one subtraction (or one fused
    multiply-add) between one output and the next; the double-precision sums differ from the
    written order's in their last bits only.
*/
class SecondOrderSectionLanes
{
public:
    static constexpr int maxLanes = 4;
    static constexpr int sectionsPerLane = 2;

    /** Takes a chain's coefficients and histories, the mix of each section and the output level. */
    void load(int lane, const RunningSection* chain, const float* mixes, float level) noexcept;
    /** Gives the lane's histories back to its chain. */
    void store(int lane, RunningSection* chain) const noexcept;

    /** The instruction sets the lanes run on, each a superset of the one before. */
    enum Instructions
    {
        sse2,
        avx2,     // with FMA
        avx512    // the AVX2 code with AVX-512's 32 registers
    };

    /** Lanes 0 .. laneCount - 1, frames samples each, in place, on bestInstructions(). */
    void process(float* const* samples, int laneCount, int frames) noexcept;
    /** process() on the instructions asked for, so that tests can hold each; only up to
        bestInstructions(). */
    void process(float* const* samples, int laneCount, int frames, Instructions instructions) noexcept;
    /** The best this processor runs, as ProcessorPaths answers. */
    static Instructions bestInstructions() noexcept;

private:
    struct alignas(32) Doubles
    {
        double lane[maxLanes];
    };
    struct alignas(16) Floats
    {
        float lane[maxLanes];
    };

    struct Section
    {
        Doubles b0, b1, b2, a1, a2;
        Doubles x1, x2, y1, y2;
        Doubles mix;
        Floats dry;   // 1 - mix, in single precision as the step forms it
    };

    Section sections[sectionsPerLane] {};   // lanes not loaded hold zeros
    Floats level {};
};
