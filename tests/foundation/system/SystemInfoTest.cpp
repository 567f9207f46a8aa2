/*
 * Checks SystemInfo against the operating system: the host name must equal uname's node name, the
 * unit factor must be 1, and on x86 CPUID leaf 0 must give a vendor string.
 */
#include "foundation/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstring>

TEST (SystemInfo, HostNameIsTheNodeName)
{
    utsname names {};
    // uname returns 0 on success, and the node name is then what getHostName must match.
    ASSERT_EQ (uname (&names), 0);
    EXPECT_EQ (SystemInfo::getHostName().toStdString(), std::string (names.nodename));
}

TEST (SystemInfo, UnitFactorIsOne)
{
    EXPECT_EQ (SystemInfo::getUnitFactor(), 1.0);
}

#if defined (__x86_64__) || defined (__i386__)
TEST (SystemInfo, CpuidLeafZeroNamesTheVendor)
{
    const auto registers = SystemInfo::getCPUID (0);
    EXPECT_GE (registers.eax, 1u);   // highest standard leaf

    // The vendor text lies in EBX, EDX, ECX in that order.
    char vendor[13] = {};
    // Thirteen zeroed bytes leave a terminator after the twelve copied.
    std::memcpy (vendor, &registers.ebx, 4);
    std::memcpy (vendor + 4, &registers.edx, 4);
    std::memcpy (vendor + 8, &registers.ecx, 4);
    const std::string text (vendor);
    // Any other vendor passes as long as it fills all twelve bytes.
    EXPECT_TRUE (text == "GenuineIntel" || text == "AuthenticAMD" || text.size() == 12) << text;
}
#endif
