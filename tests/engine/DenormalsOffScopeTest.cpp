/*
 * Checks that a DenormalsOffScope flushes denormal results to zero while it lives, including
 * through a nested scope, and that results are denormal again after it ends.
 */
#include "engine/DenormalsOffScope.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
float halve (float value)
{
    volatile float kept = value;   // computed at run time, under the current control state
    return kept * 0.5f;
}
}

TEST (DenormalsOffScopeTest, FlushesInsideAndRestoresAfter)
{
    const float smallest = std::numeric_limits<float>::min();
    // Half the smallest normal float is a denormal, so it stays above zero only while flushing is
    // off.
    EXPECT_GT (halve (smallest), 0.0f);
    {
        DenormalsOffScope scope;
        EXPECT_EQ (halve (smallest), 0.0f);
        {
            DenormalsOffScope nested;
            EXPECT_EQ (halve (smallest), 0.0f);
        }
        EXPECT_EQ (halve (smallest), 0.0f);
    }
    EXPECT_GT (halve (smallest), 0.0f);
}
