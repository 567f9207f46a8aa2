#pragma once

#include <memory>

/**
    The values the main thread has set that reach the processing only through the host, which
    sends each back (its echo) on the audio thread in the order they were set, several perhaps
    merged into the last. Until the echo of the latest has come, an echo of one set before it
    is stale: the program already holds the later value, which the host has still to send, and
    taking the echo over would put back a value the user has moved on from.

        echoes.expect (index, value);            // set in the program, sent to the host
        ...
        if (! echoes.isEcho (index, parked))     // taken over from the audio thread
            program.setParameter (index, parked);

    Threads: the main thread alone, which both sets the values and takes over what the audio
    thread parked (ParkedParameterValues). Nothing here is shared with the audio thread.
*/
class AwaitedEchoes
{
public:
    /** Room for the indices 0 .. count - 1, each awaiting up to depth values. */
    explicit AwaitedEchoes (int count);

    static constexpr int depth = 32;

    /** The value was set and will come back from the host; an index out of range is ignored.
        Past depth values the oldest is given up: its echo will count as the host's own. */
    void expect (int index, float value) noexcept;

    /** Whether a value that came from the host is the echo of one set for the index: then the
        program holds that value or a later one and must not take it, and that value and those
        set before it are no longer awaited. Any other value is the host's own, after which
        nothing set before is awaited: the host has moved on from it. */
    bool isEcho (int index, float value) noexcept;

    /** Awaits nothing for the index: the processing was given the program's own value, so
        whatever the host sends next changes what plays. */
    void forget (int index) noexcept;

private:
    struct Awaited
    {
        float values[depth];
        int oldest;
        int size;

        float& at (int position) noexcept { return values[(oldest + position) % depth]; }
    };

    int count;
    std::unique_ptr<Awaited[]> awaited;
};
