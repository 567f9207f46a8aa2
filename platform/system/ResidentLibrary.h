#pragma once

/**
    Keeps a shared library that a plug-in pulls into the host's process loaded until the process
    ends, even when the host unloads the plug-in. For libraries that keep process-wide state:
    FFTW's planner and its wisdom, the planner hooks FFTW's thread library installs in it, the
    OpenMP runtime under libsoxr. Unloading them with the plug-in would leave that state
    unreachable, and leave another user of the same library (the host, another plug-in) calling
    hooks that are gone; kept, the state is reused by the next load.
*/
class ResidentLibrary
{
public:
    /** Marks the already loaded library that holds the symbol as never to be unloaded; false
        when no library holds it. */
    static bool keep (const void* symbol) noexcept;
};
