/*
 * Answers machine queries: MAC addresses come from MACAddress, processor identification from CPUID
 * on x86 builds, and the host name from uname.
 */
#include "foundation/system/SystemInfo.h"

#include <sys/utsname.h>

#if defined (__x86_64__) || defined (__i386__)
 #include <cpuid.h>
#endif

void SystemInfo::getMACAddresses (Array<MACAddress>& result)
{
    MACAddress::getAll (result);
}

SystemInfo::CPUIDRegisters SystemInfo::getCPUID (uint32_t leaf)
{
    CPUIDRegisters registers;
   #if defined (__x86_64__) || defined (__i386__)
    // Sub-leaf 0 is passed explicitly; on other architectures the registers stay at their zero
    // defaults.
    __cpuid_count (leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
   #else
    (void) leaf;
   #endif
    return registers;
}

String SystemInfo::getHostName()
{
    utsname names {};
    if (uname (&names) != 0)
        return String ("unknown");
    return String (names.nodename);
}
