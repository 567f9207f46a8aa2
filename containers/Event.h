#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/ReferenceCountedObject.h"
#include "containers/ScopedPointer.h"

#include <cstdint>

/**
    What happened: a type within the family that a constant name text gives, and an optional
    payload of any type in a shared, reference-counted box.

    Names are compared by address, never by content: a receiver tests the name against the
    constant text it knows.

    @code
    static const char coreEventName[] = "AudioApplicationCoreEvent";

    auto* box = new Event::EventDataContainer;
    box->setData(routingMode);
    Event event(8, coreEventName, box);   // the event holds the box now
    notifyObservers(event);

    // in an observer:
    if (event.hasName(coreEventName) && event.getType() == 8)
        use(*event.getData()->getData<int>());
    @endcode

    Copies share the box; the last copy to go deletes it with its payload.
*/
class Event
{
public:
    /** The shared box of an event's payload: the payload object with the deleter of its type. */
    class EventDataContainer : public ReferenceCountedObject<EventDataContainer>
    {
    public:
        /** Stores a heap copy of value; a payload stored before is destroyed first. */
        template <typename T>
        void setData(const T& value)
        {
            payload.set(new T(value));
        }

        /** The payload, taken as the type the sender stored; null when none was stored. */
        template <typename T>
        T* getData() const noexcept
        {
            return static_cast<T*>(payload.get());
        }

    private:
        ScopedPointer<void, ObjectAllocator> payload;
    };

    /** An event that takes a reference to data, when given. */
    Event(int type, const char* name, EventDataContainer* data = nullptr);
    Event(const Event& other);
    Event& operator=(const Event& other);
    virtual ~Event();

    int getType() const noexcept { return type; }
    const char* getName() const noexcept { return name; }
    bool hasName(const char* otherName) const noexcept { return name == otherName; }
    EventDataContainer* getData() const noexcept { return data; }

private:
    int32_t type;
    EventDataContainer* data;
    const char* name;
};
