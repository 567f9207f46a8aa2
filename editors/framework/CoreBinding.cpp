#include "editors/framework/CoreBinding.h"

CoreBinding::Changes CoreBinding::compare (const ProcessingInfo& shown, const ProcessingInfo& now)
{
    return { ! (now.sampleRate == shown.sampleRate),
             now.blockSize != shown.blockSize,
             now.latency != shown.latency,
             now.tailLength != shown.tailLength,
             now.routingMode != shown.routingMode,
             now.processingState != shown.processingState };
}

int CoreBinding::boundIndex (const ParameterBinder* binder, const AudioApplicationCore& core, int tag)
{
    const int index = ParameterBinder::safeGetSourceOr (binder, tag, -1);
    return index >= 0 && index < core.getParameterCount() && core.getParameter (index) != nullptr ? index : -1;
}
