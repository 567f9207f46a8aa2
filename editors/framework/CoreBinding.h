#pragma once

#include "framework/core/AudioApplicationCore.h"
#include "framework/parameters/ParameterBinder.h"

/** The core parameter an editor's tag is bound to. */
class CoreBinding
{
public:
    /** The core parameter index bound to the tag; -1 when unbound or outside the core. */
    static int boundIndex (const ParameterBinder* binder, const AudioApplicationCore& core, int tag);
};
