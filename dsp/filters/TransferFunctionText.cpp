/*
 * Formats a transfer function as three text lines: the numerator, then the title followed by a
 * dashed rule as long as the longer polynomial line, then the denominator. Both polynomials are
 * indented to start under the rule.
 */
#include "dsp/filters/TransferFunctionText.h"

#include "foundation/text/StringBuilder.h"

#include <algorithm>
#include <cstring>

namespace
{
String polynomialLine(const float* coefficients, int order, bool digital)
{
    StringBuilder line;
    for (int i = 0; i <= order; ++i)
    {
        if (i > 0)
            line.append(" + ");
        // Every coefficient prints with "%f", and the constant term gets no power, so an analog
        // order-1 {1, 2} reads "1.000000 + 2.000000*s".
        line.append(static_cast<double>(coefficients[i]), "%f");
        if (i == 0)
            continue;
        if (digital)
            line.append("*z^-").append(static_cast<int32_t>(i), "%d");
        else if (i == 1)
            line.append("*s");
        else
            line.append("*s^").append(static_cast<int32_t>(i), "%d");
    }
    return line.toString();
}
} // namespace

String transferFunctionText(const char* title, const float* numerator, const float* denominator,
                            int order, bool digital, const String& gainText)
{
    const String numeratorLine = polynomialLine(numerator, order, digital);
    const String denominatorLine = polynomialLine(denominator, order, digital);
    // The indent equals the title's length, so both polynomials line up with the start of the
    // rule.
    const auto indent = static_cast<int64_t>(std::strlen(title));

    StringBuilder text;
    text.append('\n').append(' ', indent).append(numeratorLine).append('\n');
    text.append(title).append('-', std::max(numeratorLine.length(), denominatorLine.length()));
    if (!gainText.isNullOrEmpty())
        text.append(" Gain = ").append(gainText);
    text.append('\n').append(' ', indent).append(denominatorLine).append('\n');
    return text.toString();
}
