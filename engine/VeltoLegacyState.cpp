/*
 * Decodes the older binary state into current normalised parameter values and impulse-response
 * paths. read rejects wrong sizes and stray state text. It then reads little-endian floats at
 * fixed offsets and clamps them to 0..1. Where a range changed, it moves each old position to the
 * same plain value on the new range. getValue and getPath report what the last successful read
 * stored.
 */
#include "engine/VeltoLegacyState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// The bytes are assembled least significant first, so the result does not depend on the host's
// byte order; the bits are then reinterpreted as a float.
float readFloat (const uint8_t* bytes)
{
    const uint32_t word = uint32_t { bytes[0] } | (uint32_t { bytes[1] } << 8)
                          | (uint32_t { bytes[2] } << 16) | (uint32_t { bytes[3] } << 24);
    return std::bit_cast<float> (word);
}

/** NaN and infinities read as 0, everything else is kept within 0..1. */
float safeNormalised (const uint8_t* bytes)
{
    const float value = readFloat (bytes);
    return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f;
}

/** The normalised position on [newMinimum, newMaximum] of an old normalised value on
    [oldMinimum, oldMaximum], both linear. */
float retaper (float value, double oldMinimum, double oldMaximum, double newMinimum, double newMaximum)
{
    // Example: an old 0.75 on -12..12 is plain 6, which sits at (6 + 18) / 36 ≈ 0.667 on -18..18;
    // plain values outside the new bounds pin to 0 or 1.
    const double plain = oldMinimum + (oldMaximum - oldMinimum) * static_cast<double> (value);
    if (plain >= newMaximum)
        return 1.0f;
    if (plain <= newMinimum)
        return 0.0f;
    return static_cast<float> ((plain - newMinimum) / (newMaximum - newMinimum));
}

/** Text as the state serializer writes it: the first byte other than blank or tab opens a
    JSON object or array. */
bool looksLikeStateText (const uint8_t* bytes, size_t size)
{
    const uint8_t* const end = bytes + size;
    const uint8_t* first = std::find_if (bytes, end, [] (uint8_t b) { return b != ' ' && b != '\t'; });
    return first != end && (*first == '{' || *first == '[');
}

String readPath (const uint8_t* field)
{
    const auto* first = reinterpret_cast<const char*> (field);
    // The path ends at the field's first zero byte; a field without one is taken whole, all 260
    // bytes.
    const auto* end = static_cast<const char*> (std::memchr (first, 0, VeltoLegacyState::pathFieldSize));
    return String::fromBytes (first, end != nullptr ? end : first + VeltoLegacyState::pathFieldSize);
}
}

Result VeltoLegacyState::read (const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size != recordSize
        || (looksLikeStateText (bytes, size) && std::memchr (bytes, 0, size) == nullptr))
        return Result (false, "Invalid state");

    for (int slot = 0; slot < 2; ++slot)
    {
        // Slot 0's fields start at byte 36 and slot 1's at 64, 28 bytes apart; the path fields lie
        // at 108 and 368.
        const uint8_t* const fields = bytes + 36 + 28 * slot;
        float* const slotValues = values + 8 * slot;
        slotValues[0] = retaper (safeNormalised (fields), -12.0, 12.0, -18.0, 18.0);
        slotValues[1] = retaper (safeNormalised (fields + 4), 20.0, 200.0, 10.0, 400.0);
        slotValues[2] = retaper (safeNormalised (fields + 8), 4000.0, 22050.0, 6000.0, 22000.0);
        // Entries 3 and 7 of each slot are not read from the record and start at 0.
        slotValues[3] = 0.0f;
        slotValues[4] = safeNormalised (fields + 12);
        slotValues[5] = safeNormalised (fields + 16);
        slotValues[6] = safeNormalised (fields + 20);
        slotValues[7] = 0.0f;
        paths[slot] = readPath (bytes + 108 + pathFieldSize * static_cast<size_t> (slot));
    }
    values[16] = safeNormalised (bytes + 32);
    values[17] = safeNormalised (bytes + 92);
    values[18] = 0.0f;
    // Room level starts at 0, and output level starts at 0.5, the middle of its range.
    values[19] = 0.5f;
    values[20] = safeNormalised (bytes + 96);
    return Result (true, "OK");
}

float VeltoLegacyState::getValue (int index) const
{
    return index >= 0 && index < parameterCount ? values[index] : 0.0f;
}

const String& VeltoLegacyState::getPath (int slot) const
{
    return paths[slot == 1 ? 1 : 0];
}
