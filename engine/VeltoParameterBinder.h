#pragma once

#include "containers/Singleton.h"
#include "framework/parameters/ParameterBinder.h"

/**
    Relates the product core's parameters and metadata keys (source) to those of the processing
    graph (target). The core forwards values to the graph through it, and the product editor,
    whose control tags are the graph's indices, finds the core's parameters through it.
    The core's input level, output level and mode are not bound: the core handles them itself.
*/
class VeltoParameterBinder : public ParameterBinder, public Singleton<VeltoParameterBinder const>
{
public:
    VeltoParameterBinder();
    ~VeltoParameterBinder() override = default;
};
