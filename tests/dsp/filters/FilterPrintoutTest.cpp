/*
 * Checks the exact text that filter sections print for a transfer function. The text is a newline,
 * the numerator line behind an indent, a label followed by a dash rule, and then the denominator
 * line behind the same indent. Digital sections write powers of z^-1 and analog sections write
 * powers of s. An analog printout may append a gain to the rule line.
 */
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TZeroOrderFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string text(const String& s) { return s.toStdString(); }
// Each indent is as wide as its label: "Digital Filter TF = " has 20 characters and "Analog Filter
// TF = " has 19, so both polynomials start under the first dash.
const std::string digitalIndent(20, ' ');
const std::string analogIndent(19, ' ');
} // namespace

TEST(FilterPrintout, DigitalFirstOrderSection)
{
    TBilinearFilterExtended<float> section;
    section.digitalNumerator.data[0] = 0.5f;
    section.digitalNumerator.data[1] = 0.5f;
    section.digitalDenominator.data[0] = 1.0f;
    // The rule is as long as the longer polynomial line, here the 24 characters of "0.500000 +
    // 0.500000*z^-1". The untouched denominator coefficient prints as a bare 0.
    EXPECT_EQ(text(section.printDigital()),
              "\n" + digitalIndent + "0.500000 + 0.500000*z^-1\n"
              "Digital Filter TF = " + std::string(24, '-') + "\n"
              + digitalIndent + "1.000000 + 0*z^-1\n");
}

TEST(FilterPrintout, AnalogSecondOrderSectionWithAndWithoutGain)
{
    TBiquadraticFilter<float> section;
    const float numerator[3] = { 2.5e6f, -3.0f, 1.0f };
    const float denominator[3] = { 1.0e6f, 1414.2135f, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        section.analogNumerator.data[i] = numerator[i];
        section.analogDenominator.data[i] = denominator[i];
    }

    // A negative coefficient keeps its own sign after the "+". 2.5e6 prints in exponent form,
    // while 1414.2135 prints as fixed point.
    const std::string numeratorLine = "2.500000e+06 + -3.000000*s + 1.000000*s^2";
    const std::string denominatorLine = "1.000000e+06 + 1414.213501*s + 1.000000*s^2";
    const std::string dashes(denominatorLine.size(), '-');
    // An empty String adds no gain text; any other string is appended verbatim after " Gain = ".
    EXPECT_EQ(text(section.printAnalog(String())),
              "\n" + analogIndent + numeratorLine + "\nAnalog Filter TF = " + dashes + "\n" + analogIndent + denominatorLine + "\n");
    EXPECT_EQ(text(section.printAnalog(String("2.0"))),
              "\n" + analogIndent + numeratorLine + "\nAnalog Filter TF = " + dashes + " Gain = 2.0\n" + analogIndent + denominatorLine + "\n");

    // A section prints its gain estimate: the zeros lie beyond the poles by √2.5 each.
    EXPECT_EQ(text(section.printAnalog()),
              "\n" + analogIndent + numeratorLine + "\nAnalog Filter TF = " + dashes + " Gain = 2.500000\n" + analogIndent + denominatorLine + "\n");
    // Both calls give the same text, which carries the gain estimate to six decimals.
    EXPECT_EQ(section.printAnalogWithGain(), section.printAnalog());
}

TEST(FilterPrintout, ZeroOrderSectionAndSmallCoefficients)
{
    TZeroOrderFilter<float> gain;
    gain.setGain(1e-7f);
    // A zero-order section prints its gain as the numerator over a denominator of 1; the 12-dash
    // rule matches "1.000000e-07".
    EXPECT_EQ(text(gain.printDigital()),
              "\n" + digitalIndent + "1.000000e-07\nDigital Filter TF = " + std::string(12, '-') + "\n" + digitalIndent + "1.000000\n");
}
