#pragma once

/** The process-wide record of live adapter objects. The processor and the controller of an
    instance learn each other's addresses from a message, which a host (or anything else) can
    forge or deliver after the sender is gone: an address is only followed while it is recorded
    here. Main thread; locked, since hosts may build instances on more than one thread. */
class VST3InstanceRegistry
{
public:
    enum Kind
    {
        hostHandlerKind,
        controllerKind
    };

    static void add (Kind kind, const void* object);
    static void remove (Kind kind, const void* object);
    static bool contains (Kind kind, const void* object);
};
