#pragma once

#include "containers/Singleton.h"
#include "framework/parameters/ParameterBinder.h"

/**
    Relates the core's input level, output level and mode to the standard plug-in frame's level
    knobs and routing menu (control tags 0, 1 and 3).
*/
class GUIWrapperParameterBinder : public ParameterBinder, public Singleton<GUIWrapperParameterBinder const>
{
public:
    GUIWrapperParameterBinder();
    ~GUIWrapperParameterBinder() override = default;
};
