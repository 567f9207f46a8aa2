#pragma once

#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
/** A notification's message: compared by address, and by text when the addresses differ. */
using IdStringPtr = const char*;

/**
    The root of the kit's shared objects: a reference count (a new object holds one reference,
    owned by whoever made it) and a notification entry through which timers, file selectors and
    views tell an object that something happened.
*/
class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject (const CBaseObject&) = delete;
    CBaseObject& operator= (const CBaseObject&) = delete;
    virtual ~CBaseObject() = default;

    void remember()                         { ++referenceCount; }
    /** Drops one reference; the last one deletes the object. */
    void forget()                           { if (--referenceCount == 0) delete this; }
    int32 getNbReference() const            { return referenceCount; }

    virtual CMessageResult notify (CBaseObject* sender, IdStringPtr message);

private:
    int32 referenceCount = 1;
};

/** True when two notification messages are the same. */
bool isSameMessage (IdStringPtr a, IdStringPtr b);

/**
    Holds one reference to a kit object for as long as it lives: an event dispatch keeps the
    views it calls alive with it, so a view that removes itself from its own callback is freed
    only after the dispatch has unwound.
*/
template <typename T>
class SharedPointer
{
public:
    SharedPointer() = default;
    explicit SharedPointer (T* object) : pointer (object)       { if (pointer) pointer->remember(); }
    SharedPointer (const SharedPointer& other) : SharedPointer (other.pointer) {}
    SharedPointer& operator= (const SharedPointer& other)       { reset (other.pointer); return *this; }
    ~SharedPointer()                                            { if (pointer) pointer->forget(); }

    void reset (T* object = nullptr)
    {
        if (object) object->remember();
        T* old = pointer;
        pointer = object;
        if (old) old->forget();
    }

    /** Takes over a reference the caller already holds. */
    void adopt (T* object)
    {
        T* old = pointer;
        pointer = object;
        if (old) old->forget();
    }

    T* get() const              { return pointer; }
    T* operator->() const       { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T* pointer = nullptr;
};

} // namespace VSTGUI
