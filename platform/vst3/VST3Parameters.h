#pragma once

#include "public.sdk/source/vst/vstparameters.h"

/** Index checks the subset's parameter container lacks: it reads its list with vector::at, whose
    exception must never reach a host. */
struct VST3Parameters
{
    /** The parameter at index; null past either end. */
    static Steinberg::Vst::Parameter* byIndex (const Steinberg::Vst::ParameterContainer& container,
                                               Steinberg::int32 index);
};
