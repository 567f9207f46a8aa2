#pragma once

#include "containers/Set.h"

class Event;
class Observer;

/**
    Hands each registered Observer, in registration order, its own copy of an event,
    synchronously on the calling thread.

    An observer added while a notification runs receives that same event; one that removes
    itself makes the next observer move into its place, which then misses that event.
    Observers are not owned: remove an observer before it is destroyed.
*/
class Observable
{
public:
    virtual ~Observable() = default;

    /** Registers the observer; false, changing nothing, when it is already registered. */
    virtual bool addObserver(Observer* observer);

    /** Unregisters the observer; one that is not registered is ignored. */
    virtual void removeObserver(Observer* observer);

    void notifyObservers(const Event& event);

private:
    Set<Observer*> observers;
};
