/*
 * Checks the index and key maps of the two parameter binders. The Velto binder pairs core indices
 * with graph indices and leaves core 16, 19 and 20 unbound. The frame binder takes exactly those
 * three to frame controls 0, 1 and 3.
 */
#include "engine/GUIWrapperParameterBinder.h"
#include "engine/VeltoParameterBinder.h"

#include <gtest/gtest.h>

TEST (VeltoParameterBinderTest, RelatesCoreAndGraphIndices)
{
    const ParameterBinder& binder = VeltoParameterBinder::getInstance();
    struct Pair { int core; int graph; };
    // Core 1, 2, 3 map to graph 2, 3, 1, and core 9, 10, 11 to graph 10, 11, 9; core 17 and 18
    // become graph 16 and 17, Balance and Room Level.
    const Pair pairs[] = { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 1 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 },
                           { 8, 8 }, { 9, 10 }, { 10, 11 }, { 11, 9 }, { 12, 12 }, { 13, 13 }, { 14, 14 },
                           { 15, 15 }, { 17, 16 }, { 18, 17 } };
    for (const Pair& pair : pairs)
    {
        EXPECT_EQ (binder.getTarget (pair.core), pair.graph) << pair.core;
        EXPECT_EQ (binder.getSource (pair.graph), pair.core) << pair.graph;
    }
    for (int unbound : { 16, 19, 20 })
        EXPECT_FALSE (binder.hasTarget (unbound)) << unbound;
    EXPECT_EQ (binder.getBindingCount(), 18);

    // Both metadata keys keep their names in each direction.
    EXPECT_EQ (binder.getTargetKey ("IRPath0").toStdString(), "IRPath0");
    EXPECT_EQ (binder.getTargetKey ("IRPath1").toStdString(), "IRPath1");
    EXPECT_EQ (binder.getSourceKey ("IRPath1").toStdString(), "IRPath1");
    EXPECT_EQ (binder.getMetadataBindingCount(), 2);
}

TEST (VeltoParameterBinderTest, FrameBinderRelatesLevelsAndModeToTheFrameControls)
{
    const ParameterBinder& binder = GUIWrapperParameterBinder::getInstance();
    EXPECT_EQ (binder.getTarget (16), 0);
    EXPECT_EQ (binder.getTarget (19), 1);
    // Core 20 and frame control 3 map to each other in both directions.
    EXPECT_EQ (binder.getTarget (20), 3);
    EXPECT_EQ (binder.getSource (3), 20);
    EXPECT_FALSE (binder.hasTarget (17));
    EXPECT_FALSE (binder.hasSource (2));
    EXPECT_EQ (binder.getMetadataBindingCount(), 0);
}
