#pragma once

/**
    One second-order digital filter whose magnitude follows its analog model up to the Nyquist
    frequency: impulse-invariant poles, and zeros chosen so that the digital magnitude equals
    the analog one at DC, at the Nyquist frequency and at the section's frequency.

    A plain record: set the settings, call design(), then run processSample() per sample.
    Designing leaves the state alone, so a running section can be redesigned (for instance when
    the sample rate changes).

    @code
    SecondOrderSection highPass;
    highPass.type = SecondOrderSection::highPass;
    highPass.frequency = 10.0f;
    highPass.design();
    @endcode
*/
struct SecondOrderSection
{
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        peaking = 3,
        highShelf = 4,
        lowShelf = 5
    };

    float sampleRate = 44100.0f;
    float frequency = 1000.0f;     ///< cut-off, centre or shelf frequency in Hz
    float q = 0.70710677f;
    float gain = 1.0f;             ///< linear amplitude gain of the peaking and shelving types
    float outputGain = 1.0f;       ///< linear factor on the whole numerator
    float mix = 1.0f;              ///< 0 = dry only, 1 = filtered only

    double a0 = 1.0, a1 = 0.0, a2 = 0.0;   ///< a0 stays 1: the design never writes it
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;

    int type = lowPass;            ///< one of Type; others are not designed
    bool alternativeFormula = false;   ///< the second formula of the low-, high- and band-pass types

    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    /** Recomputes a1, a2, b0, b1 and b2 from the settings. */
    void design();

    /** One sample through the section, mixed with the dry input by mix. */
    double processSample(double x) noexcept
    {
        const double v = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = v;
        return (1.0 - mix) * x + mix * v;
    }

    void resetState() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};
