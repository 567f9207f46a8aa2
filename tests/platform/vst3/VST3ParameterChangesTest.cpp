/*
 * Tests VST3ParameterChanges, a fixed-capacity set of parameter queues, together with
 * VST3ProcessData::lastValue on its queues.
 */
#include "platform/vst3/VST3ParameterChanges.h"

#include "platform/vst3/VST3ProcessData.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST (VST3ParameterChangesTest, QueuesHoldOrderedPointsUpToTheirCapacity)
{
    // Two queues of three points each. The replaced point at offset 10 takes no extra slot, so
    // offset 20 becomes the third point and offset 30 the refused fourth.
    VST3ParameterChanges changes (2, 3);
    EXPECT_TRUE (changes.add (7, 0, 0.1));
    EXPECT_TRUE (changes.add (7, 10, 0.2));
    EXPECT_TRUE (changes.add (7, 10, 0.3));  // same offset: replaces
    EXPECT_FALSE (changes.add (7, 5, 0.4));  // out of order
    EXPECT_TRUE (changes.add (8, 0, 1.0));
    EXPECT_FALSE (changes.add (9, 0, 1.0));  // no third queue
    ASSERT_EQ (changes.getParameterCount(), 2);

    IParamValueQueue* queue = changes.getParameterData (0);
    ASSERT_NE (queue, nullptr);
    EXPECT_EQ (queue->getParameterId(), 7u);
    EXPECT_EQ (queue->getPointCount(), 2);
    ParamValue value = 0;
    EXPECT_TRUE (VST3ProcessData::lastValue (queue, value));
    EXPECT_EQ (value, 0.3);
    int32 offset = 0;
    EXPECT_EQ (queue->getPoint (2, offset, value), kInvalidArgument);
    EXPECT_EQ (queue->getPoint (-1, offset, value), kInvalidArgument);
    EXPECT_EQ (changes.getParameterData (2), nullptr);

    EXPECT_TRUE (changes.add (7, 20, 0.5));
    EXPECT_FALSE (changes.add (7, 30, 0.6));  // a fourth point
    changes.clear();
    EXPECT_EQ (changes.getParameterCount(), 0);
    int32 index = -1;
    // After clear, the first queue slot is free again, and a queue with no points has no last
    // value.
    IParamValueQueue* empty = changes.addParameterData (0xFFFFFFFFu, index);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (index, 0);
    EXPECT_FALSE (VST3ProcessData::lastValue (empty, value));
}
