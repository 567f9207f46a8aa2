#pragma once

#include <cstdint>

/** The key codes and modifiers of IPlugView::onKeyDown and onKeyUp (the SDK's keycodes.h, which
    the SDK subset leaves out). VST2's effEditKeyDown numbers its keys and modifiers the same. */
namespace VST3KeyCodes
{
enum VirtualKey : int16_t
{
    back = 1, tab = 2, returnKey = 4, escape = 6, space = 7, end = 9, home = 10,
    left = 11, up = 12, right = 13, down = 14, pageUp = 15, pageDown = 16,
    enter = 19, deleteKey = 22
};

enum Modifier : int16_t
{
    shift = 1 << 0,
    alternate = 1 << 1,
    // Control on Linux and Windows, Command on macOS.
    command = 1 << 2,
    // Control on macOS.
    control = 1 << 3
};
}
