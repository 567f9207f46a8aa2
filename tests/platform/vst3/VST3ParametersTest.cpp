/*
 * Checks that VST3Parameters::byIndex gives null instead of throwing, both for an empty container
 * and for indices outside a one-parameter list.
 */
#include "platform/vst3/VST3Parameters.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST (VST3ParametersTest, IndicesOutsideTheListGiveNoParameterInsteadOfAnException)
{
    ParameterContainer empty;
    EXPECT_EQ (VST3Parameters::byIndex (empty, 0), nullptr);

    ParameterContainer parameters;
    parameters.init();
    Parameter* gain = parameters.addParameter (STR16 ("Gain"), nullptr, 0, 0.5, ParameterInfo::kCanAutomate, 3);
    EXPECT_EQ (VST3Parameters::byIndex (parameters, 0), gain);
    // Covers a negative index, one past the end and the largest int32.
    for (int32 index : { -1, 1, 0x7FFFFFFF })
        EXPECT_EQ (VST3Parameters::byIndex (parameters, index), nullptr) << index;
}
