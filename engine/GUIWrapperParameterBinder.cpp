/*
 * Pairs core parameters 16, 19 and 20 with the frame's tags 0, 1 and 3.
 */
#include "engine/GUIWrapperParameterBinder.h"

GUIWrapperParameterBinder::GUIWrapperParameterBinder()
{
    bind (16, 0);
    bind (19, 1);
    bind (20, 3);
}
