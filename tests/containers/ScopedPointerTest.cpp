/*
 * Checks ScopedPointer<void>, which holds an object of unknown type together with the function
 * that destroys it. Payload's destructor records its name in a shared list and countingDeleter
 * counts its calls, and the fixture clears both before each test, so each test can see which
 * objects died and by which path. The tests cover destruction at scope exit, holders lacking an
 * object or a deleter, replacement, the one-argument set that picks ObjectAllocator::destroy for
 * the type, and setting the same object twice.
 */
#include "containers/ScopedPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> destroyed;

    struct Payload
    {
        std::string name;
        ~Payload() { destroyed.push_back(name); }
    };

    int deleterCalls = 0;

    void countingDeleter(void* object)
    {
        ++deleterCalls;
        // Casts back to Payload before deleting so that its destructor runs and records the name.
        delete static_cast<Payload*>(object);
    }

    class ScopedPointerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            destroyed.clear();
            deleterCalls = 0;
        }
    };
}

TEST_F(ScopedPointerTest, DestroysItsObjectExactlyOnce)
{
    {
        ScopedPointer<void> holder;
        holder.set(new Payload { "a" }, &countingDeleter);
        EXPECT_NE(holder.get(), nullptr);
    }

    EXPECT_EQ(deleterCalls, 1);
    EXPECT_EQ(destroyed, (std::vector<std::string> { "a" }));
}

TEST_F(ScopedPointerTest, NothingHappensWithoutObjectOrDeleter)
{
    Payload kept { "kept" };
    {
        ScopedPointer<void> empty;
        EXPECT_EQ(empty.get(), nullptr);
        EXPECT_EQ(empty.getDeleter(), nullptr);

        ScopedPointer<void> withoutDeleter;
        withoutDeleter.set(&kept, nullptr);

        ScopedPointer<void> withoutObject;
        withoutObject.set(nullptr, &countingDeleter);
    }

    EXPECT_EQ(deleterCalls, 0);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(ScopedPointerTest, ReplacingDestroysTheOldObjectFirst)
{
    ScopedPointer<void> holder;
    holder.set(new Payload { "old" });

    holder.set(new Payload { "new" });
    EXPECT_EQ(destroyed, (std::vector<std::string> { "old" }));
    EXPECT_EQ(static_cast<Payload*>(holder.get())->name, "new");
}

TEST_F(ScopedPointerTest, TypedSetDestroysThroughTheObjectsOwnType)
{
    {
        ScopedPointer<void> holder;
        holder.set(new Payload { "typed" });
        EXPECT_EQ(holder.getDeleter(), static_cast<ScopedPointer<void>::Deleter>(&ObjectAllocator::destroy<Payload>));
    }

    EXPECT_EQ(destroyed, (std::vector<std::string> { "typed" }));
}

TEST_F(ScopedPointerTest, SettingTheHeldObjectAgainKeepsIt)
{
    auto* payload = new Payload { "same" };
    ScopedPointer<void> holder;
    holder.set(payload, &countingDeleter);

    // Setting the pointer already held must not destroy it, or the holder would keep a pointer to
    // a deleted object and delete it again at scope exit.
    holder.set(payload, &countingDeleter);
    EXPECT_EQ(deleterCalls, 0);
    EXPECT_EQ(static_cast<Payload*>(holder.get())->name, "same");
}
