/*
 * Plain accessors for the channel counts and the extra flag; each setter stores its value as
 * given, with no range check, and changes nothing else.
 */
#include "framework/descriptor/AudioApplicationDescriptor.h"

int32_t AudioApplicationDescriptor::getInputCount() const       { return inputCount; }
int32_t AudioApplicationDescriptor::getOutputCount() const      { return outputCount; }
bool AudioApplicationDescriptor::getExtraFlag() const           { return extraFlag; }
void AudioApplicationDescriptor::setInputCount (int32_t newCount)    { inputCount = newCount; }
void AudioApplicationDescriptor::setOutputCount (int32_t newCount)   { outputCount = newCount; }
void AudioApplicationDescriptor::setExtraFlag (bool newFlag)         { extraFlag = newFlag; }
