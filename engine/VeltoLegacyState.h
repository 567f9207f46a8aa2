#pragma once

#include "foundation/data/Result.h"
#include "foundation/text/String.h"

#include <cstddef>
#include <cstdint>

/**
    The older fixed 632-byte plug-in state, read (never written) so that projects saved with it
    open with their settings: read turns a record into the 21 normalised parameter values and
    the two impulse-response paths of the current parameter set.
*/
class VeltoLegacyState
{
public:
    static constexpr size_t recordSize = 632;
    static constexpr int parameterCount = 21;
    static constexpr size_t pathFieldSize = 260;

    /** Reads a record. A block of another size, or state text that lost its way (no zero byte
        anywhere, as every record has), fails with "Invalid state" and leaves this as it was. */
    Result read (const uint8_t* bytes, size_t size);

    /** The normalised value of the parameter at a core index 0..20, after a successful read. */
    float getValue (int index) const;

    /** The impulse-response path of slot 0 or 1, after a successful read. */
    const String& getPath (int slot) const;

private:
    float values[parameterCount] {};
    String paths[2];
};
