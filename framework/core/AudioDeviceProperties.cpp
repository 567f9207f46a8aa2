/*
 * Value copy and comparison for a device description. The copy constructor reuses assignment, so a
 * member added to the struct takes part in copying and comparing only once it is added to both
 * operator= and operator==.
 */
#include "framework/core/AudioDeviceProperties.h"

AudioDeviceProperties::AudioDeviceProperties (const AudioDeviceProperties& other)
{
    // The members start at their defaults and are then overwritten by the assignment.
    operator= (other);
}

AudioDeviceProperties& AudioDeviceProperties::operator= (const AudioDeviceProperties& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    name = other.name;
    numInputs = other.numInputs;
    numOutputs = other.numOutputs;
    providerFlag = other.providerFlag;
    secondProviderFlag = other.secondProviderFlag;
    // Cleared first so that the target's old rates do not stay alongside the copied ones.
    sampleRates.clear();
    for (float rate : other.sampleRates)
        sampleRates.add (rate);
    providerValue = other.providerValue;
    return *this;
}

bool AudioDeviceProperties::operator== (const AudioDeviceProperties& other) const
{
    // Differing counts decide at once, before any rate is compared.
    if (sampleRates.getCount() != other.sampleRates.getCount())
        return false;
    for (int i = 0; i < sampleRates.getCount(); ++i)
        if (sampleRates[i] != other.sampleRates[i])
            return false;
    return id == other.id && name == other.name && numInputs == other.numInputs && numOutputs == other.numOutputs
        && providerFlag == other.providerFlag && secondProviderFlag == other.secondProviderFlag
        && providerValue == other.providerValue;
}
