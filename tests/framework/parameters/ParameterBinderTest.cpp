/*
 * Checks the parameter binder, which maps source indices to target indices and metadata source
 * keys to target keys, with a reverse lookup for each. The tests cover rebinding, unbinding that
 * needs the exact pair, and the static safe forms that accept a null binder. They also cover the
 * two shared binders: the direct one answers every index and key as itself, and the false one
 * answers nothing even after binding.
 */
#include "framework/parameters/DirectParameterBinder.h"
#include "framework/parameters/FalseParameterBinder.h"

#include <gtest/gtest.h>

TEST (ParameterBinderTest, BindsIndicesBothWays)
{
    ParameterBinder binder;
    // bind takes the source first: 16 is the source and 0 the target, so hasTarget asks about a
    // source and hasSource about a target.
    binder.bind (16, 0);
    EXPECT_EQ (0, binder.getTarget (16));
    EXPECT_EQ (16, binder.getSource (0));
    EXPECT_TRUE (binder.hasTarget (16));
    EXPECT_TRUE (binder.hasSource (0));
    EXPECT_FALSE (binder.hasTarget (0));
    EXPECT_FALSE (binder.hasSource (16));
    // Missing lookups return the given fallback, and the plain getters return -1.
    EXPECT_EQ (-1, binder.getTargetOr (7, -1));
    EXPECT_EQ (9, binder.getSourceOr (7, 9));
    EXPECT_EQ (0, binder.getTargetOr (16, -1));
    EXPECT_EQ (-1, binder.getTarget (7));
    EXPECT_EQ (1, binder.getBindingCount());
}

TEST (ParameterBinderTest, RebindingKeepsTheLaterSourceAndReplacesTargets)
{
    ParameterBinder binder;
    // Two sources may share a target: each keeps its target, the target's way back names the later
    // source, and the count goes by sources.
    binder.bind (1, 5);
    binder.bind (2, 5);
    EXPECT_EQ (2, binder.getSource (5));
    EXPECT_EQ (5, binder.getTarget (1));
    EXPECT_EQ (5, binder.getTarget (2));
    EXPECT_EQ (2, binder.getBindingCount());

    // Rebinding a source moves it to the new target without clearing target 5's link back to
    // source 2.
    binder.bind (1, 6);
    EXPECT_EQ (6, binder.getTarget (1));
    EXPECT_EQ (1, binder.getSource (6));
    EXPECT_EQ (2, binder.getSource (5));
    EXPECT_EQ (2, binder.getBindingCount());
}

TEST (ParameterBinderTest, UnbindingRemovesOnlyThatPair)
{
    ParameterBinder binder;
    binder.bind (16, 0);
    binder.bind (3, 4);

    // unbind removes nothing unless both indices form a bound pair.
    binder.unbind (16, 1);
    binder.unbind (17, 0);
    binder.unbind (8, 9);
    EXPECT_EQ (0, binder.getTarget (16));
    EXPECT_EQ (16, binder.getSource (0));
    EXPECT_EQ (2, binder.getBindingCount());

    binder.unbind (16, 0);
    EXPECT_FALSE (binder.hasTarget (16));
    EXPECT_FALSE (binder.hasSource (0));
    EXPECT_EQ (4, binder.getTarget (3));
    EXPECT_EQ (1, binder.getBindingCount());

    // After a rebinding, unbinding the first pair leaves the later source's way back.
    binder.bind (1, 5);
    binder.bind (2, 5);
    binder.unbind (1, 5);
    EXPECT_FALSE (binder.hasTarget (1));
    EXPECT_EQ (2, binder.getSource (5));
}

TEST (ParameterBinderTest, BindsMetadataKeysBothWays)
{
    ParameterBinder binder;
    // Key bindings are kept apart from index bindings and have their own count.
    binder.bindMetadata ("A", "B");
    EXPECT_EQ (String ("B"), binder.getTargetKey ("A"));
    EXPECT_EQ (String ("A"), binder.getSourceKey ("B"));
    EXPECT_TRUE (binder.hasTargetKey ("A"));
    EXPECT_FALSE (binder.hasTargetKey ("B"));
    EXPECT_TRUE (binder.hasSourceKey ("B"));
    // Keys compare case-sensitively; a missing key gives empty text or the fallback.
    EXPECT_FALSE (binder.hasTargetKey ("a"));
    EXPECT_EQ (String ("x"), binder.getTargetKeyOr ("C", "x"));
    // A is a source key, not a target, so the reverse lookup falls back.
    EXPECT_EQ (String ("x"), binder.getSourceKeyOr ("A", "x"));
    EXPECT_EQ (String::emptyString, binder.getTargetKey ("C"));
    EXPECT_EQ (1, binder.getMetadataBindingCount());
    EXPECT_EQ (0, binder.getBindingCount());

    binder.unbindMetadata ("A", "C");
    EXPECT_EQ (String ("B"), binder.getTargetKey ("A"));
    binder.unbindMetadata ("A", "B");
    EXPECT_FALSE (binder.hasTargetKey ("A"));
    EXPECT_FALSE (binder.hasSourceKey ("B"));
    EXPECT_EQ (0, binder.getMetadataBindingCount());
}

TEST (ParameterBinderTest, SafeFormsAcceptAMissingBinder)
{
    ParameterBinder binder;
    binder.bind (3, 4);
    binder.bindMetadata ("IRPath0", "Path");

    // With a null binder each safe getter returns its fallback and each safe test returns false.
    EXPECT_EQ (9, ParameterBinder::safeGetTargetOr (nullptr, 3, 9));
    EXPECT_EQ (9, ParameterBinder::safeGetSourceOr (nullptr, 4, 9));
    EXPECT_EQ (String ("f"), ParameterBinder::safeGetTargetKeyOr (nullptr, "IRPath0", "f"));
    EXPECT_EQ (String ("f"), ParameterBinder::safeGetSourceKeyOr (nullptr, "Path", "f"));
    EXPECT_FALSE (ParameterBinder::safeHasTarget (nullptr, 3));
    EXPECT_FALSE (ParameterBinder::safeHasSource (nullptr, 3));
    EXPECT_FALSE (ParameterBinder::safeHasTargetKey (nullptr, "IRPath0"));
    EXPECT_FALSE (ParameterBinder::safeHasSourceKey (nullptr, "Path"));

    EXPECT_EQ (4, ParameterBinder::safeGetTargetOr (&binder, 3, 9));
    EXPECT_EQ (3, ParameterBinder::safeGetSourceOr (&binder, 4, 9));
    // 3 is bound only as a source, so asking for its source falls back to 9.
    EXPECT_EQ (9, ParameterBinder::safeGetSourceOr (&binder, 3, 9));
    EXPECT_EQ (String ("Path"), ParameterBinder::safeGetTargetKeyOr (&binder, "IRPath0", "f"));
    EXPECT_EQ (String ("IRPath0"), ParameterBinder::safeGetSourceKeyOr (&binder, "Path", "f"));
    EXPECT_TRUE (ParameterBinder::safeHasTarget (&binder, 3));
    EXPECT_TRUE (ParameterBinder::safeHasSource (&binder, 4));
    EXPECT_FALSE (ParameterBinder::safeHasSource (&binder, 3));
    EXPECT_TRUE (ParameterBinder::safeHasTargetKey (&binder, "IRPath0"));
    EXPECT_TRUE (ParameterBinder::safeHasSourceKey (&binder, "Path"));

    // The safe forms go through the binder's own answers.
    EXPECT_EQ (3, ParameterBinder::safeGetTargetOr (&DirectParameterBinder::getInstance(), 3, 9));
    EXPECT_TRUE (ParameterBinder::safeHasSource (&DirectParameterBinder::getInstance(), 12));
    EXPECT_EQ (9, ParameterBinder::safeGetTargetOr (&FalseParameterBinder::getInstance(), 3, 9));
}

TEST (ParameterBinderTest, DirectAndFalseBindersAnswerWhateverWasBound)
{
    const ParameterBinder& direct = DirectParameterBinder::getInstance();
    const ParameterBinder& none = FalseParameterBinder::getInstance();
    // getInstance hands out one shared object, checked here by comparing addresses.
    EXPECT_EQ (&direct, &DirectParameterBinder::getInstance());

    EXPECT_EQ (3, direct.getTarget (3));
    EXPECT_EQ (3, direct.getSource (3));
    EXPECT_EQ (3, direct.getTargetOr (3, 9));
    EXPECT_EQ (3, direct.getSourceOr (3, 9));
    EXPECT_TRUE (direct.hasTarget (3));
    EXPECT_TRUE (direct.hasSource (3));
    EXPECT_EQ (String ("K"), direct.getTargetKey ("K"));
    EXPECT_EQ (String ("K"), direct.getSourceKey ("K"));
    EXPECT_EQ (String ("K"), direct.getTargetKeyOr ("K", "f"));
    EXPECT_EQ (String ("K"), direct.getSourceKeyOr ("K", "f"));
    EXPECT_TRUE (direct.hasTargetKey ("K"));
    EXPECT_TRUE (direct.hasSourceKey ("K"));
    // The direct binder's answers do not come from bound pairs, and its count stays 0.
    EXPECT_EQ (0, direct.getBindingCount());

    // The false binder gives -1 or empty text, or the fallback where one is passed, for every
    // index and key.
    EXPECT_EQ (-1, none.getTarget (3));
    EXPECT_EQ (-1, none.getSource (3));
    EXPECT_EQ (9, none.getTargetOr (3, 9));
    EXPECT_EQ (9, none.getSourceOr (3, 9));
    EXPECT_FALSE (none.hasTarget (3));
    EXPECT_FALSE (none.hasSource (3));
    EXPECT_EQ (String::emptyString, none.getTargetKey ("K"));
    EXPECT_EQ (String::emptyString, none.getSourceKey ("K"));
    EXPECT_EQ (String ("f"), none.getTargetKeyOr ("K", "f"));
    EXPECT_EQ (String ("f"), none.getSourceKeyOr ("K", "f"));
    EXPECT_FALSE (none.hasTargetKey ("K"));
    EXPECT_FALSE (none.hasSourceKey ("K"));

    // Binding still fills the base's maps, which only the counts show.
    FalseParameterBinder falseBinder;
    falseBinder.bind (1, 2);
    falseBinder.bindMetadata ("A", "B");
    EXPECT_EQ (1, falseBinder.getBindingCount());
    EXPECT_EQ (1, falseBinder.getMetadataBindingCount());
    // The bound pair is still not answered.
    EXPECT_EQ (-1, falseBinder.getTarget (1));
}
