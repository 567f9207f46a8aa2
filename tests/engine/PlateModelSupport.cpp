/*
 * A double-precision reference of the plate reverberator, plus seeded noise and a relative error
 * measure for comparing against it. Each PlateModel line length is a millisecond figure scaled by
 * the rate and rounded to whole samples. Every process call writes and advances each line exactly
 * once, so all lines move in step. A sample passes through two reflection lines, a pre-delay, a
 * bandwidth filter and four diffusing allpasses into two cross-fed tank halves, whose fixed taps
 * make the output.
 */
#include "PlateModelSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr double size = 0.55;

    // Rounds to the nearest sample, ties to even under the default rounding mode: 149.62534 ms at
    // 44.1 kHz is 6598.48 samples, so 6598.
    int whole (double samples) { return static_cast<int> (std::nearbyint (samples)); }

    // Moves a one-pole coefficient tuned at 44.1 kHz to another rate through c/(1-c); at 44.1 kHz
    // it returns c itself, while 0.2 at 88.2 kHz gives w = 0.125 and so 0.111.
    double tuned (double c, double rate)
    {
        const double w = c / (1.0 - c) * 44100.0 / rate;
        return w / (w + 1.0);
    }
}

std::vector<float> plateTestNoise (int frames, unsigned seed)
{
    std::vector<float> samples (static_cast<std::size_t> (frames));
    for (auto& s : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        // After a 32-bit linear congruential step, the top 24 bits over 2^23 span 0 to just under
        // 2, so samples lie in [-1, 1).
        s = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }
    return samples;
}

double largestModelError (double rate, double wet, double dry, const std::vector<float>& input,
                          const std::vector<float>& output)
{
    PlateModel model (rate);
    double peak = 0.0, worst = 0.0;
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        const double expected = model.process (input[n], wet, dry);
        peak = std::max (peak, std::abs (expected));
        worst = std::max (worst, std::abs (expected - output[n]));
    }
    return worst / peak;
}

// Twice the delay lets interpolated reads reach past the line's own length; a zero delay still
// gets one slot, so the modulo in advance and at never divides by zero.
PlateModel::Line::Line (int delaySamples)
    : delay (delaySamples),
      buffer (static_cast<std::size_t> (delaySamples > 0 ? 2 * delaySamples : 1), 0.0),
      position (delaySamples)
{
}

double PlateModel::Line::at (int index) const
{
    const int n = static_cast<int> (buffer.size());
    // Wraps negative indices too: with 10 slots, -3 reads slot 7.
    return buffer[static_cast<std::size_t> (((index % n) + n) % n)];
}

double PlateModel::Line::fractional (double t) const
{
    // Interpolates t samples back from the write position: t = 2.25 takes 0.75 of the sample 2
    // back and 0.25 of the one 3 back.
    const int i = static_cast<int> (t);
    const double newer = at (position - i);
    return newer + (t - i) * (at (position - i - 1) - newer);
}

PlateModel::PlateModel (double sampleRate)
    : rate (sampleRate),
      erLeft (whole (rate)), erRight (whole (rate)),
      preDelay (whole (rate / 44100.0)),
      d1 (whole (149.62534 * rate / 1000)), d2 (whole (124.99579 * rate / 1000)),
      d3 (whole (141.6955 * rate / 1000)), d4 (whole (106.28003 * rate / 1000)),
      i1 (whole (4.7713399 * size * rate / 1000)), i2 (whole (3.5953 * size * rate / 1000)),
      i3 (whole (12.7348 * size * rate / 1000)), i4 (whole (9.30748 * size * rate / 1000)),
      a (whole (23.117491 * size * rate / 1000)), b (whole (60.48183 * size * rate / 1000)),
      c (whole (31.047331 * size * rate / 1000)), d (whole (89.244308 * size * rate / 1000)),
      bandwidth { tuned (0.2, rate) }, dampLeft { tuned (0.67, rate) }, dampRight { tuned (0.67, rate) },
      erFilterLeft { tuned (0.6923077, rate) }, erFilterRight { tuned (0.6923077, rate) },
      excursion (whole (0.53761 * size * rate / 1000))
{
    // The modulated reads centre below the line's length: at 44.1 kHz a is 561 and the excursion
    // 13, giving 548.
    baseA = a.delay - excursion;
    baseC = c.delay - excursion;
}

// Reading before writing makes z the full delay old, while x reaches the output at once with gain
// g.
double PlateModel::allPass (Line& line, double g, double x)
{
    const double z = line.delayed();
    const double v = x - g * z;
    line.write (v);
    line.advance();
    return z + g * v;
}

double PlateModel::modulated (Line& line, double g, double x, double t)
{
    // Feeds back the full-length sample but outputs only the interpolated read t behind the value
    // just written, with no feedforward term.
    const double v = x - g * line.delayed();
    line.write (v);
    const double y = line.fractional (t);
    line.advance();
    return y;
}

double PlateModel::process (double x, double wet, double dry)
{
    // Taps are read before x is written, so a tap of t samples hears the input from t samples ago.
    const auto reflect = [&] (Line& line, const double (&ms)[5], const double (&gains)[5])
    {
        double sum = 0.0;
        for (int j = 0; j < 5; ++j)
            sum += gains[j] * line.fractional (ms[j] * rate / 1000);
        line.write (x);
        line.advance();
        return sum;
    };
    const double erL = erFilterLeft.process (reflect (erLeft, { 19.7, 29.3, 37.8, 42.2, 67.1 }, { 0.51, 0.44, 0.32, 0.25, 0.17 }));
    const double erR = erFilterRight.process (reflect (erRight, { 13.3, 18.2, 20.9, 24.3, 43.1 }, { 0.47, 0.33, 0.22, 0.15, 0.05 }));

    const double m = std::sin (2 * std::numbers::pi * phase);
    // The reverberator counts its phase in single precision, and the rounding of that count
    // moves the modulated reads by more than the rest of the arithmetic does: counted alike.
    phase = static_cast<float> (phase) + 3.2f / static_cast<float> (rate);
    if (phase >= 1.0)
        phase -= std::trunc (phase);
    // Adds 0.4 to 0.6 of the excursion to each modulated read's base.
    const double modulation = 0.5 + 0.1 * m;

    // Written before it is read, so the zero-sample pre-delay below 22.05 kHz passes x straight
    // through.
    preDelay.write (x);
    double diffused = bandwidth.process (preDelay.delayed());
    preDelay.advance();
    diffused = allPass (i1, 0.75, diffused);
    diffused = allPass (i2, 0.75, diffused);
    diffused = allPass (i3, 0.625, diffused);
    diffused = allPass (i4, 0.625, diffused);

    const double decay = 0.23;
    const auto half = [&] (Line& modulatedLine, Line& first, OnePole& damping, Line& second, Line& next, double in, double base)
    {
        double y = modulated (modulatedLine, -0.22, in, base + excursion * modulation);
        first.write (y);
        y = first.delayed();
        first.advance();
        next.write (allPass (second, 0.38, decay * damping.process (y)));
        next.advance();
    };
    // The first half writes and advances d2, so its cross-feed is kept first; both halves then
    // read from the same instant.
    const double d2Before = d2.delayed();
    half (a, d1, dampLeft, b, d2, diffused + decay * d4.delayed(), baseA);
    half (c, d3, dampRight, d, d4, diffused + decay * d2Before, baseC);

    // Tap times come in milliseconds and are scaled by size like the tank lines.
    const auto tap = [&] (const Line& line, double ms) { return line.fractional (ms * size * rate / 1000); };
    const double yL = 0.6 * (tap (d3, 8.93787) + tap (d3, 99.929428) - tap (d, 64.278748) + tap (d4, 67.067627)
                             - tap (d1, 66.866028) - tap (b, 6.28339) - tap (d2, 35.81868));
    const double yR = 0.6 * (tap (d1, 11.86116) + tap (d1, 121.87090) - tap (b, 41.26205) + tap (d2, 89.81553)
                             - tap (d3, 70.93175) - tap (d, 11.25634) - tap (d4, 4.06572));
    return wet * (0.001 * erL + 0.001 * erR + yL + yR) + dry * x;
}
