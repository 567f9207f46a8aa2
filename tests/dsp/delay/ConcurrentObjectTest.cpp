/*
 * Single-thread checks of ConcurrentObject: the initial value is current with nothing to adopt,
 * adopt takes a post once, only the latest of several posts survives, posts leave the value being
 * read alone, and posting and adopting allocate nothing.
 */
#include "dsp/delay/ConcurrentObject.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST(ConcurrentObjectTest, StartsWithTheInitialValueAndNothingToAdopt)
{
    ConcurrentObject<int> mailbox(7);

    EXPECT_FALSE(mailbox.adopt());
    EXPECT_EQ(7, mailbox.current());
}

TEST(ConcurrentObjectTest, AdoptMakesAPostedValueCurrentOnce)
{
    ConcurrentObject<int> mailbox(0);

    mailbox.post(1);
    EXPECT_EQ(0, mailbox.current());
    EXPECT_TRUE(mailbox.adopt());
    EXPECT_EQ(1, mailbox.current());
    EXPECT_FALSE(mailbox.adopt());
    EXPECT_EQ(1, mailbox.current());
}

TEST(ConcurrentObjectTest, TwoPostsBeforeAnAdoptLeaveOnlyTheLast)
{
    ConcurrentObject<int> mailbox(0);

    mailbox.post(1);
    mailbox.post(2);
    EXPECT_TRUE(mailbox.adopt());
    EXPECT_EQ(2, mailbox.current());
    EXPECT_FALSE(mailbox.adopt());
}

TEST(ConcurrentObjectTest, APostNeverOverwritesTheValueBeingRead)
{
    ConcurrentObject<int> mailbox(0);

    for (int value = 1; value <= 6; ++value)
    {
        mailbox.post(value);
        ASSERT_TRUE(mailbox.adopt());
        // A reference to the adopted value, kept across two more posts, must still read that
        // value.
        const int& held = mailbox.current();
        mailbox.post(100 + value);   // goes to the other slot
        mailbox.post(200 + value);   // withdraws and rewrites that same other slot
        EXPECT_EQ(value, held);
        ASSERT_TRUE(mailbox.adopt());
        EXPECT_EQ(200 + value, mailbox.current());
    }
}

TEST(ConcurrentObjectTest, PostingAndAdoptingAllocateNothing)
{
    ConcurrentObject<double> mailbox(0.0);

    // A hundred posts and adopts, with no allocation counted on this thread.
    EXPECT_EQ(0, AllocationCounter::countDuring([&] {
        for (int i = 0; i < 100; ++i)
        {
            mailbox.post(i);
            mailbox.adopt();
        }
    }));
}
