#pragma once

#include <vector>

/** Uniform noise in -1 .. 1, the same for a seed on every run. */
std::vector<float> plateTestNoise (int frames, unsigned seed);

/** The largest difference between a reverb's output and the model's at the rate and levels, over
    the model's peak. */
double largestModelError (double rate, double wet, double dry, const std::vector<float>& input,
                          const std::vector<float>& output);

/**
    The room reverb's steps written out plainly in double precision, from its configuration
    table, as a reference for the single-precision reverberator.
*/
class PlateModel
{
public:
    explicit PlateModel (double rate);

    double process (double x, double wet, double dry);

private:
    struct Line
    {
        Line (int delaySamples);

        void write (double x) { buffer[static_cast<std::size_t> (position)] = x; }
        double delayed() const { return at (position - delay); }
        double fractional (double t) const;
        void advance() { position = (position + 1) % static_cast<int> (buffer.size()); }
        double at (int index) const;

        int delay;
        std::vector<double> buffer;
        int position;
    };

    struct OnePole
    {
        double c;
        double state = 0.0;
        double process (double x) { return state = c * x + (1.0 - c) * state; }
    };

    double allPass (Line& line, double g, double x);
    double modulated (Line& line, double g, double x, double t);

    double rate;
    Line erLeft, erRight, preDelay, d1, d2, d3, d4;
    Line i1, i2, i3, i4, a, b, c, d;
    OnePole bandwidth, dampLeft, dampRight, erFilterLeft, erFilterRight;
    double phase = 0.0;
    int excursion;
    double baseA, baseC;
};
