/*
 * Tests Event, which shares a reference-counted EventDataContainer among its copies. A box starts
 * at count zero, and each Event built on it or copied from one adds a reference. The payload is
 * destroyed when the last Event leaves or moves to another box. Payload records each destruction
 * in destroyedPayloads, which the fixture clears before each test. Tests also clear it after
 * setData, since the temporary passed in is destroyed too.
 */
#include "containers/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> destroyedPayloads;

    struct Payload
    {
        std::string name;
        ~Payload() { destroyedPayloads.push_back(name); }
    };

    // Two arrays with identical text but different addresses, for the name test.
    const char coreEventName[] = "AudioApplicationCoreEvent";
    const char sameTextElsewhere[] = "AudioApplicationCoreEvent";

    class EventTest : public ::testing::Test
    {
    protected:
        void SetUp() override { destroyedPayloads.clear(); }
    };
}

TEST_F(EventTest, CopiesShareOneBoxFreedWithTheLastCopy)
{
    auto* box = new Event::EventDataContainer;
    // A box no Event holds yet has no references.
    EXPECT_EQ(box->getReferenceCount(), 0);
    box->setData(Payload { "program" });
    destroyedPayloads.clear();   // the temporary handed to setData

    auto* original = new Event(9, coreEventName, box);
    EXPECT_EQ(box->getReferenceCount(), 1);

    Event copy(*original);
    EXPECT_EQ(copy.getData(), box);
    EXPECT_EQ(copy.getType(), 9);
    EXPECT_EQ(box->getReferenceCount(), 2);

    // Deleting one of two holders drops the count to 1 and must leave the payload alive.
    delete original;
    EXPECT_TRUE(destroyedPayloads.empty());
    EXPECT_EQ(copy.getData()->getData<Payload>()->name, "program");
}

TEST_F(EventTest, LastCopyGoingDestroysThePayload)
{
    {
        auto* box = new Event::EventDataContainer;
        box->setData(Payload { "routing" });
        destroyedPayloads.clear();

        Event event(8, coreEventName, box);
        Event copy(event);
    }

    // Only one destruction occurs, and only after both event and copy are gone.
    EXPECT_EQ(destroyedPayloads, (std::vector<std::string> { "routing" }));
}

TEST_F(EventTest, AssignmentMovesTheReferenceToTheNewBox)
{
    auto* first = new Event::EventDataContainer;
    first->setData(Payload { "first" });
    auto* second = new Event::EventDataContainer;
    second->setData(Payload { "second" });
    destroyedPayloads.clear();

    Event target(1, coreEventName, first);
    const Event source(2, coreEventName, second);

    // target held the only reference to first, so assignment frees first's payload. second is then
    // held by both events.
    target = source;
    EXPECT_EQ(destroyedPayloads, (std::vector<std::string> { "first" }));
    EXPECT_EQ(target.getData(), second);
    EXPECT_EQ(target.getType(), 2);

    Event& alias = target;
    target = alias;
    // Self-assignment must neither drop nor add a reference: the count stays at 2.
    EXPECT_EQ(second->getReferenceCount(), 2);
}

TEST_F(EventTest, EventWithoutPayloadCopiesFreely)
{
    const Event event(3, coreEventName);
    Event copy(event);
    copy = event;

    // An event built without a box has a null payload, and copying or assigning it is fine.
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_EQ(copy.getType(), 3);
}

TEST_F(EventTest, SettingAPayloadAgainDestroysTheFirstOneFirst)
{
    Event::EventDataContainer box;
    box.setData(Payload { "a" });
    destroyedPayloads.clear();

    box.setData(Payload { "b" });
    ASSERT_FALSE(destroyedPayloads.empty());
    // The old payload is destroyed before the temporary holding b, so it comes first.
    EXPECT_EQ(destroyedPayloads.front(), "a");
    EXPECT_EQ(box.getData<Payload>()->name, "b");
}

TEST_F(EventTest, EmptyBoxHasNoPayload)
{
    Event::EventDataContainer box;
    EXPECT_EQ(box.getData<int>(), nullptr);
}

TEST_F(EventTest, NamesAreComparedByAddress)
{
    const Event event(0, coreEventName);

    EXPECT_TRUE(event.hasName(coreEventName));
    EXPECT_EQ(event.getName(), coreEventName);
    // Identical text at another address does not match, because hasName compares pointers.
    EXPECT_FALSE(event.hasName(sameTextElsewhere));
    EXPECT_STREQ(event.getName(), sameTextElsewhere);
}
