#pragma once

#include <cstdint>

/** The parts of the VST 2.4 interface that Debian's FST headers leave out or only number
    provisionally, with the values and layout hosts use. */
namespace Vst2Extensions
{
/** Host to effect: index, ptr to ParameterProperties; 1 when filled. */
constexpr int effGetParameterProperties = 56;
/** Host to effect: the tail in samples (0: the host's default, 1: no tail). */
constexpr int effGetTailSize = 52;
/** Effect to host: latency or tail changed, ask for them again. */
constexpr int audioMasterIOChanged = 13;
/** Host to effect, a key the host hands on: index the character, value the virtual key, opt the
    modifiers (numbered as VST3's, VST3KeyCodes); 1 when the editor used the key. */
constexpr int effEditKeyDown = 59;
constexpr int effEditKeyUp = 60;

constexpr int labelSize = 64;
constexpr int shortLabelSize = 8;
constexpr int categoryLabelSize = 24;

enum ParameterFlags : int32_t
{
    parameterIsSwitch = 1 << 0,
    parameterUsesIntegerMinMax = 1 << 1,
    parameterUsesFloatStep = 1 << 2,
    parameterUsesIntStep = 1 << 3
};

struct ParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[labelSize];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[shortLabelSize];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[categoryLabelSize];
    char future[16];
};

static_assert (sizeof (ParameterProperties) == 152, "the record hosts pass");
}
