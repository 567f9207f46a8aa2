#pragma once

/**
    The order in which the foundation's shared constant objects are built when the module
    loads; they are released in the reverse order when it unloads.

    Each constant is defined in its own type's source file, in whichever library that type
    lives, and marks its definition with its slot:

        const String String::emptyString VELTO_BUILT_AT_LOAD (LoadOrder::emptyString) ("");

    The slots run before every other static object of the program, so statics elsewhere may
    copy these constants while they are built. Slots below 101 belong to the C++ runtime.
*/
namespace LoadOrder
{
    constexpr int nullVariant = 1001;
    constexpr int fileSeparator = 1002;
    constexpr int nullFile = 1003;
    constexpr int nullString = 1004;
    constexpr int emptyString = 1005;
    constexpr int resultOk = 1006;
    constexpr int resultKo = 1007;
}

#define VELTO_BUILT_AT_LOAD(slot) __attribute__ ((init_priority (slot)))
