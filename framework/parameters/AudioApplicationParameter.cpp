/*
 * Builds float parameters that carry host flags. Each constructor hands its other arguments to the
 * matching GenericParameter<float> constructor and stores the flags beside them, where only the
 * flag queries read them. Each factory wraps one constructor and returns a new object that the
 * caller owns. createToggle goes through createLabeled with one two-label list shared by every
 * call.
 */
#include "framework/parameters/AudioApplicationParameter.h"

// hostFlags is stored as given, so any bits beyond the three named constants are kept but mean
// nothing to the queries.
AudioApplicationParameter::AudioApplicationParameter (const String& parameterName, const ParameterRange& range, const String& unitText,
                                                      const char* format, int32_t hostFlags, float initialValue)
    : GenericParameter<float> (parameterName, range, unitText, format, initialValue), flags (hostFlags)
{
}

AudioApplicationParameter::AudioApplicationParameter (const String& parameterName, const Array<ParameterRangeSlice<float>*>& givenSlices,
                                                      int32_t hostFlags, float initialValue)
    : GenericParameter<float> (parameterName, givenSlices, initialValue), flags (hostFlags)
{
}

AudioApplicationParameter::AudioApplicationParameter (const String& parameterName, const Array<String>& labels, int32_t hostFlags,
                                                      float initialValue)
    : GenericParameter<float> (parameterName, labels, initialValue), flags (hostFlags)
{
}

AudioApplicationParameter* AudioApplicationParameter::createNumeric (const String& parameterName, const ParameterRange& range,
                                                                     const String& unitText, const char* format, int32_t hostFlags,
                                                                     float initialValue)
{
    // defaultValue is a normalised position 0..1, like every value of the base, not a plain value
    // in the units of the range.
    return new AudioApplicationParameter (parameterName, range, unitText, format, hostFlags, initialValue);
}

AudioApplicationParameter* AudioApplicationParameter::createFromSlices (const String& parameterName,
                                                                        const Array<ParameterRangeSlice<float>*>& givenSlices,
                                                                        int32_t hostFlags, float initialValue)
{
    return new AudioApplicationParameter (parameterName, givenSlices, hostFlags, initialValue);
}

AudioApplicationParameter* AudioApplicationParameter::createLabeled (const String& parameterName, const Array<String>& labels, int32_t hostFlags,
                                                                     float initialValue)
{
    return new AudioApplicationParameter (parameterName, labels, hostFlags, initialValue);
}

AudioApplicationParameter* AudioApplicationParameter::createToggle (const String& parameterName, int32_t hostFlags, float initialValue)
{
    // Made on first use (guarded against a concurrent first use) and released at exit.
    static const Array<String> offAndOn = [] {
        Array<String> labels;
        labels.add ("Off");
        labels.add ("On");
        return labels;
    }();

    // initialValue is a position, not a label index: 0.0f starts the toggle at "Off" and 1.0f at
    // "On", since the last slice includes its end.
    return createLabeled (parameterName, offAndOn, hostFlags, initialValue);
}
