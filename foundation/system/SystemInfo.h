#pragma once

#include "containers/Array.h"
#include "foundation/system/MACAddress.h"
#include "foundation/text/String.h"

#include <cstdint>

/** Small queries about the machine the program runs on. */
class SystemInfo
{
public:
    /** The four registers the processor identification instruction fills. */
    struct CPUIDRegisters
    {
        uint32_t eax = 0;
        uint32_t ebx = 0;
        uint32_t ecx = 0;
        uint32_t edx = 0;
    };

    /** MACAddress::getAll. */
    static void getMACAddresses (Array<MACAddress>& result);

    /** The processor identification for leaf, sub-leaf 0; all zero on processors without it. */
    static CPUIDRegisters getCPUID (uint32_t leaf);

    /** 1.0 on this platform. */
    static double getUnitFactor() noexcept      { return 1.0; }

    /** The network node name, or "unknown" when the system does not tell it. */
    static String getHostName();
};
