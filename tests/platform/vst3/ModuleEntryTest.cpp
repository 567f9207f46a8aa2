/*
 * Checks that ModuleEntry and ModuleExit are counted in pairs: the handle stays set until the last
 * matching exit, and an unmatched exit or a null handle fails.
 */
#include "platform/vst3/entry/ModuleEntry.h"

#include <gtest/gtest.h>

TEST (ModuleEntryTest, EveryExitMatchesOneEntry)
{
    int handle = 0;
    EXPECT_FALSE (ModuleExit());
    EXPECT_FALSE (ModuleEntry (nullptr));
    EXPECT_TRUE (ModuleEntry (&handle));
    EXPECT_TRUE (ModuleEntry (&handle));
    EXPECT_EQ (vst3ModuleHandle(), &handle);
    EXPECT_TRUE (ModuleExit());
    EXPECT_EQ (vst3ModuleHandle(), &handle);
    EXPECT_TRUE (ModuleExit());
    EXPECT_EQ (vst3ModuleHandle(), nullptr);
    EXPECT_FALSE (ModuleExit());
}
