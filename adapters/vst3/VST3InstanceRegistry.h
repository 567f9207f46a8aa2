#pragma once

#include <cstdint>

/** The process-wide record of live adapter objects. The processor and the controller of an
    instance learn each other's addresses from a message, which a host (or anything else) can
    forge or deliver after the sender is gone: an address is only followed while it is recorded
    here. Each record has a serial number of its own, so a new object that happens to reuse a
    gone one's address is not taken for it. Main thread; locked, since hosts may build instances
    on more than one thread. */
class VST3InstanceRegistry
{
public:
    enum Kind
    {
        hostHandlerKind,
        controllerKind,
        editorKind
    };

    /** Records the object; its serial number, never 0 and never given twice. */
    static uint64_t add (Kind kind, const void* object);
    static void remove (Kind kind, const void* object);
    static bool contains (Kind kind, const void* object);
    /** The serial number of the record, or 0 when there is none. */
    static uint64_t serialOf (Kind kind, const void* object);
};
