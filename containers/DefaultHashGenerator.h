#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/**
    Turns a hash map key into a 32-bit signed hash.

    An int hashes to its absolute value (INT_MIN stays as it is); a class key hashes through
    its own hashCode(), which for texts is hashBytes() over the UTF-8 bytes. The placement of
    keys, and so the iteration order that bank files store, depends on these values bit for bit.
*/
struct DefaultHashGenerator
{
    static int32_t generateHash(int key) noexcept
    {
        return key < 0 && key != INT_MIN ? -key : key;
    }

    template <typename Key>
        requires std::is_class_v<Key>
    static int32_t generateHash(const Key& key)
    {
        return key.hashCode();
    }

    /**
        h = 31 * h + b over the bytes, each taken as a signed 8-bit value, with 32-bit
        wrap-around. The bytes are read as int8_t whatever the signedness of char, so a text
        hashes the same on every platform and compiler setting.
    */
    template <typename Byte>
    static int32_t hashBytes(const Byte* bytes, std::size_t length) noexcept
    {
        static_assert(sizeof(Byte) == 1, "hashBytes reads single bytes");

        uint32_t hash = 0;
        for (std::size_t i = 0; i < length; ++i)
            hash = 31u * hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
        return static_cast<int32_t>(hash);
    }
};
