/*
 * Checks Observable notification with RecordingObserver, which logs each delivery into a shared
 * vector and can then run a reaction against the source. Each observer receives its own Event copy
 * that shares the sender's reference-counted data container. The sender's count returns to 1 once
 * notification ends. The tests cover registration order, refusal of duplicates, and observers
 * added or removed during notification. They also show that a payload copied by an observer
 * outlives the sender's Event.
 */
#include "containers/Event.h"
#include "containers/Observable.h"
#include "containers/Observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    const char testEventName[] = "TestEvent";

    // One received event: the observer's name, the address of the Event it got, its data
    // container, and that container's reference count at delivery time.
    struct Delivery
    {
        std::string observer;
        const Event* event;
        Event::EventDataContainer* box;
        int boxReferences;
    };

    /** Records every event it receives in a shared log, then runs an optional reaction. */
    class RecordingObserver : public Observer
    {
    public:
        RecordingObserver(std::string nameToUse, std::vector<Delivery>& logToUse)
            : name(std::move(nameToUse)), log(logToUse) {}

        void onObservableEvent(Observable* source, Event& event) override
        {
            // The reference count is read while the observer's copy is alive, so it includes that
            // copy's reference.
            log.push_back({ name, &event, event.getData(),
                            event.getData() != nullptr ? event.getData()->getReferenceCount() : 0 });
            if (reaction)
                reaction(*source, event);
        }

        std::function<void(Observable&, Event&)> reaction;

    private:
        std::string name;
        std::vector<Delivery>& log;
    };

    std::vector<std::string> observersIn(const std::vector<Delivery>& log)
    {
        std::vector<std::string> names;
        for (const auto& delivery : log)
            names.push_back(delivery.observer);
        return names;
    }

    Event eventWithPayload(int payload)
    {
        // The box starts with the Event as its only holder; the first test expects a reference
        // count of 1 right after construction.
        auto* box = new Event::EventDataContainer;
        box->setData(payload);
        return Event(0, testEventName, box);
    }
}

TEST(Observable, NotifyingWithoutObserversLeavesTheEventAsItWas)
{
    Observable observable;
    const Event event = eventWithPayload(5);

    observable.notifyObservers(event);

    EXPECT_EQ(event.getData()->getReferenceCount(), 1);
    EXPECT_EQ(*event.getData()->getData<int>(), 5);
}

TEST(Observable, ObserversReceiveOwnCopiesInRegistrationOrder)
{
    std::vector<Delivery> log;
    RecordingObserver a("A", log), b("B", log);
    Observable observable;
    observable.addObserver(&a);
    observable.addObserver(&b);

    const Event event = eventWithPayload(7);
    observable.notifyObservers(event);

    ASSERT_EQ(observersIn(log), (std::vector<std::string> { "A", "B" }));
    for (const auto& delivery : log)
    {
        // A different address shows that the observer received a copy and not the sender's Event.
        EXPECT_NE(delivery.event, &event);
        EXPECT_EQ(delivery.box, event.getData());
        // 2 counts the sender's Event plus the observer's copy that is alive during the callback.
        EXPECT_EQ(delivery.boxReferences, 2);
    }
    // Each copy's reference is released once that delivery ends, bringing the count back to 1.
    EXPECT_EQ(event.getData()->getReferenceCount(), 1);
}

TEST(Observable, DuplicateRegistrationIsRefused)
{
    std::vector<Delivery> log;
    RecordingObserver a("A", log);
    Observable observable;

    EXPECT_TRUE(observable.addObserver(&a));
    EXPECT_FALSE(observable.addObserver(&a));

    observable.notifyObservers(Event(0, testEventName));
    EXPECT_EQ(observersIn(log), (std::vector<std::string> { "A" }));
}

TEST(Observable, ObserverAddedDuringNotificationReceivesThatEvent)
{
    std::vector<Delivery> log;
    RecordingObserver a("A", log), late("late", log);
    // The reaction registers late during A's callback. The test expects late to get this same
    // event.
    a.reaction = [&](Observable& source, Event&) { source.addObserver(&late); };
    Observable observable;
    observable.addObserver(&a);

    observable.notifyObservers(Event(0, testEventName));

    EXPECT_EQ(observersIn(log), (std::vector<std::string> { "A", "late" }));
}

TEST(Observable, ObserverLeavingDuringNotificationMakesTheNextOneMissIt)
{
    std::vector<Delivery> log;
    RecordingObserver a("A", log), b("B", log), c("C", log);
    // Removing A during its own callback moves B into A's position. Notification continues from
    // the next position and skips B in this round only. The second round then reaches B and C.
    a.reaction = [&](Observable& source, Event&) { source.removeObserver(&a); };
    Observable observable;
    observable.addObserver(&a);
    observable.addObserver(&b);
    observable.addObserver(&c);

    observable.notifyObservers(Event(0, testEventName));
    EXPECT_EQ(observersIn(log), (std::vector<std::string> { "A", "C" }));

    log.clear();
    observable.notifyObservers(Event(0, testEventName));
    EXPECT_EQ(observersIn(log), (std::vector<std::string> { "B", "C" }));
}

TEST(Observable, RemovingAnUnregisteredObserverIsIgnored)
{
    std::vector<Delivery> log;
    RecordingObserver a("A", log), stranger("stranger", log);
    Observable observable;
    observable.addObserver(&a);

    observable.removeObserver(&stranger);
    observable.removeObserver(&a);
    // A second removal of the same observer is also ignored.
    observable.removeObserver(&a);

    observable.notifyObservers(Event(0, testEventName));
    EXPECT_TRUE(log.empty());
}

TEST(Observable, PayloadKeptByAnObserverOutlivesTheSendersEvent)
{
    std::vector<Delivery> log;
    RecordingObserver keeper("keeper", log);
    std::vector<Event> kept;
    // Storing a copy of the event adds a reference to the shared container.
    keeper.reaction = [&](Observable&, Event& event) { kept.push_back(event); };
    Observable observable;
    observable.addObserver(&keeper);

    {
        const Event event = eventWithPayload(9);
        observable.notifyObservers(event);
    }

    ASSERT_EQ(kept.size(), 1u);
    // The sender's Event is gone at the end of the scope, so the kept copy is the only holder. Its
    // count is 1 and the payload 9 can still be read.
    EXPECT_EQ(kept[0].getData()->getReferenceCount(), 1);
    EXPECT_EQ(*kept[0].getData()->getData<int>(), 9);
}
