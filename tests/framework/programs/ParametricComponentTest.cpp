/*
 * Tests how ParametricComponent stores parameters and declared metadata. It covers placeholders,
 * clamping of plain values, lookup by name, ignored out-of-range indices and undeclared keys,
 * defaults moving with store and reset, resending through the virtual setters, and deep copies.
 * Two helpers expose the metadata map: one finds two keys that fall into the same of 16 buckets,
 * and the other lists keys in the map's iteration order so tests can pin that order down.
 */
#include "framework/programs/ParametricComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    const ParameterRange decibels {-18.0f, 18.0f, 0, true, true};

    /** Records every call of the virtual setters, to show what resending reaches. */
    class RecordingComponent : public ParametricComponent
    {
    public:
        using ParametricComponent::ParametricComponent;

        void setParameter(int index, float value) override
        {
            // Each override logs, then forwards to the base, so calls shows exactly what a resend
            // passes through the virtual setters.
            calls.push_back("parameter " + std::to_string(index) + " " + std::to_string(value));
            ParametricComponent::setParameter(index, value);
        }

        void setMetadata(const String& key, const Variant& value) override
        {
            calls.push_back("metadata " + key.toStdString() + " " + value.toString().toStdString());
            ParametricComponent::setMetadata(key, value);
        }

        std::vector<std::string> calls;
    };

    /** Two keys that fall into the same of 16 buckets, in the order they were found. */
    std::pair<String, String> keysSharingABucket()
    {
        std::vector<std::string> seen[16];
        // With 16 buckets, at most 17 keys (Key0 to Key16) are tried before two must share a
        // bucket, so the loop always returns.
        for (int i = 0;; ++i)
        {
            const std::string key = "Key" + std::to_string(i);
            const int bucket = ParametricComponent::MetadataMap::bucketIndexFor(String(key).hashCode(), 16);
            if (! seen[bucket].empty())
                return {String(seen[bucket][0]), String(key)};
            seen[bucket].push_back(key);
        }
    }

    std::vector<std::string> keysInOrder(const ParametricComponent& component)
    {
        std::vector<std::string> keys;
        for (const auto& entry : component.getMetadataMap())
            keys.push_back(entry.key.toStdString());
        return keys;
    }
}

TEST(ParametricComponentTest, PlaceholdersAreNumberedAtTheDefaultOnTheUnitRange)
{
    const ParametricComponent component(3, 0.5f);

    ASSERT_EQ(3, component.getParameterCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ("Parameter " + std::to_string(i), component.getParameter(i)->name.toStdString());
        EXPECT_EQ(0.5f, component.getParameterValue(i));
        EXPECT_EQ(0.5f, component.getParameterDefault(i));
        EXPECT_TRUE(component.getParameterRange(i) == ParametricComponent::unitRange);
    }
    EXPECT_EQ(0, component.getMetadataMap().size());
}

TEST(ParametricComponentTest, PlainValuesAreClampedOntoTheRange)
{
    ParametricComponent component(1, 0.5f);
    component.declareParameter(0, "Gain", decibels, 0.5f);

    // On the 36-unit range, 9 maps to 0.75, 30 and -30 clamp to 1.0 and 0.0, and -18, the minimum,
    // maps to 0.0.
    const struct { float plain; float position; } cases[] = {{9.0f, 0.75f}, {30.0f, 1.0f}, {-30.0f, 0.0f}, {-18.0f, 0.0f}};
    for (const auto& c : cases)
    {
        component.setParameterPlainByName("Gain", c.plain);
        EXPECT_EQ(c.position, component.getParameterValue(0)) << c.plain;
    }
    component.setParameterPlain(0, 9.0f);
    EXPECT_FLOAT_EQ(9.0f, component.getParameterPlainValueByName("Gain"));
}

TEST(ParametricComponentTest, ByNameOperationsTakeTheFirstMatchAndIgnoreUnknownNames)
{
    ParametricComponent component(3, 0.5f);
    component.declareParameter(1, "Twin", ParametricComponent::unitRange, 0.1f);
    component.declareParameter(2, "Twin", ParametricComponent::unitRange, 0.2f);

    // Both parameters are named Twin, and lookup returns the lower index, 1. An unknown or null
    // name gives -1.
    EXPECT_EQ(1, component.indexOfParameter("Twin"));
    EXPECT_EQ(-1, component.indexOfParameter("Nothing"));
    EXPECT_EQ(-1, component.indexOfParameter(String()));

    component.setParameterByName("Twin", 0.9f);
    component.setParameterDefaultByName("Twin", 0.8f);
    component.setParameterRangeByName("Twin", decibels);
    component.setParameterByName("Nothing", 0.3f);

    EXPECT_EQ(0.9f, component.getParameterValueByName("Twin"));
    EXPECT_EQ(0.8f, component.getParameterDefault(1));
    EXPECT_TRUE(component.getParameterRange(1) == decibels);
    // The second Twin at index 2 and the untouched index 0 keep their values. So by-name setters
    // change only the first match, and an unknown name changes nothing.
    EXPECT_EQ(0.2f, component.getParameterValue(2));
    EXPECT_EQ(0.5f, component.getParameterValue(0));
}

TEST(ParametricComponentTest, DeclarationsReplaceAndIgnoreIndicesPastTheEnd)
{
    ParametricComponent component(2, 0.5f);
    component.declareParameter(1, "Level", decibels, 0.25f);
    // Index 2 equals the count and -1 is below zero, so both declarations are dropped and the
    // count stays 2.
    component.declareParameter(2, "Beyond", decibels, 0.25f);
    component.declareParameter(-1, "Before", decibels, 0.25f);

    ASSERT_EQ(2, component.getParameterCount());
    EXPECT_EQ("Level", component.getParameter(1)->name.toStdString());
    EXPECT_EQ(0.25f, component.getParameterValue(1));
    EXPECT_EQ(0.25f, component.getParameterDefault(1));

    component.declareMetadata("IRPath0", Variant("a.wav"));
    component.setMetadata("IRPath0", Variant("b.wav"));
    // Redeclaring a key replaces both its current value and its default, and adds no second entry.
    component.declareMetadata("IRPath0", Variant("c.wav"));
    EXPECT_EQ(1, component.getMetadataMap().size());
    EXPECT_EQ("c.wav", component.getMetadataValue("IRPath0").toString().toStdString());
    EXPECT_EQ("c.wav", component.getMetadata("IRPath0").defaultValue.toString().toStdString());
}

TEST(ParametricComponentTest, KeysThatWereNeverDeclaredAreIgnored)
{
    ParametricComponent component(1, 0.5f);
    component.declareMetadata("IRPath0", Variant(""));

    // Setting the value or default of an undeclared key does not add that key.
    component.setMetadata("IRPath9", Variant("x.wav"));
    component.setMetadataDefault("IRPath9", Variant("x.wav"));

    EXPECT_FALSE(component.hasMetadata("IRPath9"));
    EXPECT_EQ(1, component.getMetadataMap().size());
    EXPECT_TRUE(component.getMetadataValue("IRPath9").isVoid());
    // Looking up a missing key returns an entry whose key is null.
    EXPECT_TRUE(component.getMetadata("IRPath9").key.isNull());
}

TEST(ParametricComponentTest, ResetAndStoreMoveValuesAndDefaults)
{
    ParametricComponent component(2, 0.5f);
    component.declareMetadata("Path", Variant("a"));

    component.setParameter(0, 0.9f);
    component.setMetadata("Path", Variant("b"));
    component.storeAsDefaults();
    component.setParameter(0, 0.1f);
    component.setMetadata("Path", Variant("c"));
    // resetToDefaults brings back what storeAsDefaults saved, 0.9 and "b", not the later 0.1 and
    // "c".
    component.resetToDefaults(false);

    EXPECT_EQ(0.9f, component.getParameterValue(0));
    EXPECT_EQ("b", component.getMetadataValue("Path").toString().toStdString());
}

TEST(ParametricComponentTest, ResendingGoesThroughTheVirtualSettersInOrder)
{
    RecordingComponent component(2, 0.5f);
    component.declareMetadata("IRPath1", Variant("b"));
    component.declareMetadata("IRPath0", Variant("a"));
    // Calling the base setter by its qualified name skips the logging override, so calls stays
    // empty until the reset.
    component.ParametricComponent::setParameter(1, 0.25f);

    // Passing true makes the reset also resend: both parameters, back at 0.5, by index, then each
    // key.
    component.resetToDefaults(true);

    // IRPath1 was declared first yet is resent second, so resending follows the map's order, not
    // the order of declaration.
    const std::vector<std::string> expected {
        "parameter 0 0.500000", "parameter 1 0.500000", "metadata IRPath0 a", "metadata IRPath1 b"};
    EXPECT_EQ(expected, component.calls);

    component.calls.clear();
    component.resetToDefaults(false);
    // A reset without resending logs nothing, and a later resendValues produces the same sequence
    // as the combined call.
    component.resendValues();
    EXPECT_EQ(expected, component.calls);
}

TEST(ParametricComponentTest, CopiesAreDeepAndReverseKeysThatShareABucket)
{
    const auto [first, second] = keysSharingABucket();
    ParametricComponent original(2, 0.5f);
    original.declareParameter(0, "Gain", decibels, 0.75f);
    original.declareMetadata(first, Variant(1));
    original.declareMetadata(second, Variant(2));

    ParametricComponent copy(original);
    ParametricComponent assigned(5, 0.1f);
    assigned = original;

    for (const ParametricComponent* target : {&copy, &assigned})
    {
        ASSERT_EQ(2, target->getParameterCount());
        EXPECT_EQ("Gain", target->getParameter(0)->name.toStdString());
        EXPECT_TRUE(target->getParameterRange(0) == decibels);
        // Different parameter addresses show that the copy owns its own parameter objects.
        EXPECT_NE(original.getParameter(0), target->getParameter(0));

        std::vector<std::string> expected = keysInOrder(original);
        const auto at = std::find(expected.begin(), expected.end(), second.toStdString());
        ASSERT_NE(expected.end(), at);
        // The swap assumes the second key sits just before the first in the original's order, so
        // in the copy the first key comes before the second.
        std::iter_swap(at, at + 1); // the shared chain comes out the other way round
        EXPECT_EQ(expected, keysInOrder(*target));
    }

    copy.setParameter(0, 0.0f);
    // Changing the copy leaves the original at its declared 0.75.
    EXPECT_EQ(0.75f, original.getParameterValue(0));
}
