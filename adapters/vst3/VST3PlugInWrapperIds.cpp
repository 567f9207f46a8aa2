/*
 * Builds the class IDs of the audio module and of its edit controller: each class has its own
 * fixed twelve-byte head, and makeId appends the four bytes of the product code.
 */
#include "adapters/vst3/VST3PlugInWrapperIds.h"

namespace
{
Steinberg::FUID makeId (const unsigned char (&head)[12], int32_t productCode)
{
    Steinberg::TUID bytes {};
    for (int i = 0; i < 12; ++i)
        bytes[i] = static_cast<char> (head[i]);
    const auto code = static_cast<uint32_t> (productCode);
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<char> ((code >> (24 - 8 * i)) & 0xFF);
    return Steinberg::FUID::fromTUID (bytes);
}
}

namespace VST3PlugInWrapper
{
Steinberg::FUID processorClassId (int32_t productCode)
{
    static const unsigned char head[12] = { 0xAA, 0x11, 0xAA, 0x11, 0xBB, 0x22, 0xBB, 0x22, 0xCC, 0x33, 0xCC, 0x33 };
    return makeId (head, productCode);
}

Steinberg::FUID controllerClassId (int32_t productCode)
{
    static const unsigned char head[12] = { 0x11, 0xAA, 0x11, 0xAA, 0x22, 0xBB, 0x22, 0xBB, 0x33, 0xCC, 0x33, 0xCC };
    return makeId (head, productCode);
}
}
