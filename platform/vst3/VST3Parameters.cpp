/*
 * Checks the index against the container's count before asking for the parameter, so an index out
 * of range gives null.
 */
#include "platform/vst3/VST3Parameters.h"

using namespace Steinberg;

Vst::Parameter* VST3Parameters::byIndex (const Vst::ParameterContainer& container, int32 index)
{
    if (index < 0 || index >= container.getParameterCount())
        return nullptr;
    return container.getParameterByIndex (index);
}
