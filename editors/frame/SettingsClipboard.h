#pragma once

#include "framework/programs/Program.h"

#include <memory>

/**
    The one program behind the standard frame's Copy and Paste, shared by every plug-in instance
    in the process so that settings copied in one instance paste into another. Empty when the
    bundle loads; the program it holds is deleted at process exit. Main thread only: every
    editor runs there, so it takes no lock.
*/
class SettingsClipboard
{
public:
    /** The copied program, or null before the first Copy. */
    static const Program* get()                 { return held().get(); }

    /** A first copy takes the program whole, name included; later copies take its values and
        metadata only, so the held program keeps its name. */
    static void copy (const Program& program);

    /** Empties the clipboard, as at load time. */
    static void clear()                         { held().reset(); }

private:
    static std::unique_ptr<Program>& held();
};
