#include "engine/VeltoParameterBinder.h"

VeltoParameterBinder::VeltoParameterBinder()
{
    // Core slot parameter k goes to graph parameter graphOffsets[k] of the same slot.
    constexpr int graphOffsets[] = { 0, 2, 3, 1, 4, 5, 6, 7 };
    for (int slot = 0; slot < 2; ++slot)
    {
        for (int k = 0; k < 8; ++k)
            bind (8 * slot + k, 8 * slot + graphOffsets[k]);
        const String key = String ("IRPath") + String (static_cast<int32_t> (slot), "%i");
        bindMetadata (key, key);
    }
    bind (17, 16);
    bind (18, 17);
}
