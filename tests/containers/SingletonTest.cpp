/*
 * Checks getInstance: repeated calls return one object built once, a constructor that throws
 * leaves no instance so the next call builds again, and a Singleton of a const type hands out a
 * const reference. File-level counters record how many times each constructor ran, and each class
 * is used in only one test.
 */
#include "containers/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
    int countedConstructions = 0;

    class Counted : public Singleton<Counted>
    {
    public:
        Counted() { ++countedConstructions; }
    };

    int failingAttempts = 0;

    class FailsFirstTime : public Singleton<FailsFirstTime>
    {
    public:
        FailsFirstTime()
        {
            // Counts every attempt, so the first throws and the second, made by the next
            // getInstance, succeeds; two attempts in all.
            if (++failingAttempts == 1)
                throw std::runtime_error("not yet");
        }
    };

    class ConstInstance : public Singleton<const ConstInstance>
    {
    public:
        ConstInstance() = default;
        int answer() const { return 42; }
    };
}

TEST(Singleton, InstanceIsBuiltOnceAndShared)
{
    Counted& first = Counted::getInstance();
    Counted& second = Counted::getInstance();

    EXPECT_EQ(&first, &second);
    EXPECT_EQ(countedConstructions, 1);
}

TEST(Singleton, ThrowingConstructorIsRetriedOnTheNextCall)
{
    EXPECT_THROW(FailsFirstTime::getInstance(), std::runtime_error);

    const FailsFirstTime* instance = &FailsFirstTime::getInstance();
    EXPECT_EQ(instance, &FailsFirstTime::getInstance());
    EXPECT_EQ(failingAttempts, 2);
}

TEST(Singleton, ConstClassesHaveAConstInstance)
{
    const ConstInstance& instance = ConstInstance::getInstance();
    EXPECT_EQ(instance.answer(), 42);
}
