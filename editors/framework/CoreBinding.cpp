/*
 * Turns an editor tag into a core parameter index, accepting only in-range indices with a
 * parameter.
 */
#include "editors/framework/CoreBinding.h"

int CoreBinding::boundIndex (const ParameterBinder* binder, const AudioApplicationCore& core, int tag)
{
    const int index = ParameterBinder::safeGetSourceOr (binder, tag, -1);
    return index >= 0 && index < core.getParameterCount() && core.getParameter (index) != nullptr ? index : -1;
}
