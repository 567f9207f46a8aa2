#pragma once

#include "framework/core/AudioApplicationCore.h"
#include "framework/parameters/ParameterBinder.h"

/**
    What the application editors share in following a core: the core parameter a tag is bound
    to, and which of the polled processing values changed since they were last shown.
*/
class CoreBinding
{
public:
    using ProcessingInfo = AudioApplicationCore::ProcessingInfo;

    struct Changes
    {
        bool sampleRate, blockSize, latency, tail, routingMode, processingState;
    };

    /** What an editor shows before it knows a core. */
    static ProcessingInfo initialInfo()             { return { 44100.0f, 0, 0, 0, 10, 0 }; }

    /** A NaN rate counts as changed. */
    static Changes compare (const ProcessingInfo& shown, const ProcessingInfo& now);

    /** The core parameter index bound to the tag; -1 when unbound or outside the core. */
    static int boundIndex (const ParameterBinder* binder, const AudioApplicationCore& core, int tag);
};
