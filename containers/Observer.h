#pragma once

class Event;
class Observable;

/**
    Receiver of the events an Observable posts. Each call gets its own copy of the event, which
    the observer may keep: the payload lives as long as any copy of the event.
*/
class Observer
{
public:
    virtual ~Observer() = default;

    virtual void onObservableEvent(Observable* /*source*/, Event& /*event*/) {}
};
