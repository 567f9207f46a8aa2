/*
 * Checks the single-threaded life cycle of a reference-counted object: a new object has a count of
 * zero, taking and dropping move the count by one, and the drop that brings it back to zero first
 * calls lastReferenceReleased and then destroys the object. Each Tracked writes into a journal
 * owned by the test, so both steps and their order can be checked after the object is gone.
 */
#include "containers/ReferenceCountedObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** Records what happens to it in a journal that outlives it. */
    class Tracked : public ReferenceCountedObject<Tracked>
    {
    public:
        explicit Tracked(std::vector<const char*>& journalToUse) : journal(journalToUse) {}
        ~Tracked() override { journal.push_back("destroyed"); }

        void lastReferenceReleased() override { journal.push_back("last reference released"); }

    private:
        std::vector<const char*>& journal;
    };
}

TEST(ReferenceCountedObject, NewObjectHasNoReference)
{
    std::vector<const char*> journal;
    // Never deleted by the test: the final dropReference does that.
    auto* object = new Tracked(journal);
    EXPECT_EQ(object->getReferenceCount(), 0);

    object->takeReference();
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->dropReference();
}

TEST(ReferenceCountedObject, LastDropRunsHookOnceThenDeletes)
{
    std::vector<const char*> journal;
    auto* object = new Tracked(journal);
    object->takeReference();
    object->dropReference();

    EXPECT_EQ(journal, (std::vector<const char*> { "last reference released", "destroyed" }));
}

TEST(ReferenceCountedObject, ObjectLivesWhileAnotherHolderKeepsIt)
{
    std::vector<const char*> journal;
    auto* object = new Tracked(journal);
    object->takeReference();
    object->takeReference();

    object->dropReference();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(object->getReferenceCount(), 1);

    object->dropReference();
    EXPECT_EQ(journal.size(), 2u);
}
