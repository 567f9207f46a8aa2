/*
 * Stores six bytes, compares and formats them, and collects Ethernet addresses from the interface
 * list that getifaddrs returns.
 */
#include "foundation/system/MACAddress.h"

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <cstring>

MACAddress::MACAddress (const uint8_t (&bytes)[6]) noexcept
{
    std::memcpy (address, bytes, sizeof (address));
}

bool MACAddress::operator== (const MACAddress& other) const noexcept
{
    return std::memcmp (address, other.address, sizeof (address)) == 0;
}

bool MACAddress::isNull() const noexcept
{
    for (const uint8_t byte : address)
        if (byte != 0)
            return false;
    return true;
}

int64_t MACAddress::toInt64() const noexcept
{
    int64_t value = 0;
    // Byte 5 enters first and ends highest: bytes 00 1a 2b 3c 4d 5e give 0x5e4d3c2b1a00.
    for (int i = 5; i >= 0; --i)
        value = (value << 8) | address[i];
    return value;
}

String MACAddress::toString (char separator) const
{
    String text;
    for (int i = 0; i < 6; ++i)
    {
        // The separator goes before every byte but the first, so ':' puts five colons between six
        // pairs.
        if (i > 0 && separator != 0)
            text = text + String (static_cast<int32_t> (static_cast<uint8_t> (separator)));
        text = text + String (static_cast<int32_t> (address[i]), "%02x");
    }
    return text;
}

void MACAddress::getAll (Array<MACAddress>& result)
{
    ifaddrs* interfaces = nullptr;
    // A failed call leaves no list to free, so it returns at once.
    if (getifaddrs (&interfaces) != 0)
        return;

    // Linux lists each interface's hardware address as a packet-family entry.
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;

        const auto* link = reinterpret_cast<const sockaddr_ll*> (entry->ifa_addr);
        // Other hardware types and address lengths are skipped, so only six-byte Ethernet
        // addresses are copied.
        if (link->sll_hatype != ARPHRD_ETHER || link->sll_halen != 6)
            continue;

        uint8_t bytes[6];
        std::memcpy (bytes, link->sll_addr, sizeof (bytes));
        const MACAddress found (bytes);
        // All-zero addresses are left out.
        if (! found.isNull())
            result.push (found);
    }

    freeifaddrs (interfaces);
}
