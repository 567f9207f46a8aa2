#pragma once

#include "foundation/text/String.h"

/**
    A transfer function as diagnostic text: the numerator line, the title with a row of "-" as
    long as the longer line (and " Gain = " with the gain text when there is one), and the
    denominator line, both lines indented under the title:

        \n                    0.500000 + 0.500000*z^-1
        \nDigital Filter TF = ------------------------
        \n                    1.000000 + 0*z^-1\n

    Coefficients print with "%f" by String's number rule (0 as "0", "%e" outside
    1e-6 < |x| < 1e6), each followed by its power: "*z^-i" for digital, "*s" or "*s^i" for
    analog transfer functions.
*/
String transferFunctionText(const char* title, const float* numerator, const float* denominator,
                            int order, bool digital, const String& gainText = String());
