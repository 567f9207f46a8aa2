/*
 * Tests the AAX effect description built from an application descriptor, a product code and the
 * processor class: the top-level fields, one plug-in record per channel layout followed by a
 * terminator, and that a second init keeps the effect ID storage while carrying the class ID.
 */
#include "adapters/aax/AAXEffectDescription.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const Steinberg::FUID processorClass (0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
constexpr uint32_t productCode = 0x564C544F; // VLTO

// Packs four characters with the first in the top byte, so code ("BRSK") puts 'B' in bits 24 to 31
// and 'K' in bits 0 to 7.
uint32_t code (const char* text)
{
    return uint32_t (uint8_t (text[0])) << 24 | uint32_t (uint8_t (text[1])) << 16 | uint32_t (uint8_t (text[2])) << 8 | uint8_t (text[3]);
}

ApplicationDescriptor descriptor()
{
    ApplicationDescriptor result;
    result.setName ("Velto");
    result.setVendor ("Brask");
    result.setVersion (1230);
    return result;
}
}

TEST (AAXEffectDescription, FieldsFollowTheDescriptorAndTheProductCode)
{
    const ApplicationDescriptor source = descriptor();
    initAAXEffectDescription (source, productCode, processorClass);
    const AAXEffectDescription* description = getAAXEffectDescription();

    EXPECT_STREQ (description->manufacturer, "Brask");
    EXPECT_STREQ (description->product, "Velto");
    EXPECT_EQ (description->manufacturerId, code ("BRSK"));
    EXPECT_EQ (description->productId, code ("VLTO"));
    EXPECT_STREQ (description->category, "Fx");
    EXPECT_EQ (description->version, 1230);
    EXPECT_EQ (description->pageFile, nullptr);

    struct Variant
    {
        const char* suffix;
        const char* native;
        const char* audioSuite;
        int channels;
    };
    // Mono is expected before stereo; plugin moves one record forward for each variant.
    const Variant variants[] = { { ".mono", "VLMN", "VLMS", 1 }, { ".stereo", "VLSN", "VLSS", 2 } };
    const AAXPluginDescription* plugin = description->plugins;
    for (const Variant& variant : variants)
    {
        // The expected effect ID is the bundle identifier followed by the layout suffix.
        const std::string effectId = std::string (source.getBundleIdentifier().toCString()) + variant.suffix;
        EXPECT_EQ (plugin->effectId, effectId);
        EXPECT_STREQ (plugin->name, "Velto");
        EXPECT_EQ (plugin->nativeId, code (variant.native));
        EXPECT_EQ (plugin->audioSuiteId, code (variant.audioSuite));
        EXPECT_EQ (plugin->inputChannels, variant.channels);
        EXPECT_EQ (plugin->outputChannels, variant.channels);
        EXPECT_EQ (plugin->sideChainChannels, 0);
        EXPECT_EQ (plugin->auxiliaryOutputs, nullptr);
        EXPECT_EQ (plugin->midiPorts, nullptr);
        EXPECT_EQ (plugin->meters, nullptr);
        EXPECT_EQ (plugin->latency, 0);
        ++plugin;
    }
    // After the last layout the array must end with a record whose bytes all match a
    // value-initialized one.
    const AAXPluginDescription terminator {};
    EXPECT_EQ (std::memcmp (plugin, &terminator, sizeof terminator), 0);
}

TEST (AAXEffectDescription, GetHandsOutTheProcessorClassAndKeepsTheEffectIds)
{
    initAAXEffectDescription (descriptor(), productCode, processorClass);
    // Keeps the pointer, not the text, so the check below shows that the second init reuses the
    // same storage.
    const char* firstEffectId = getAAXEffectDescription()->plugins[0].effectId;

    initAAXEffectDescription (descriptor(), productCode, processorClass);
    const AAXEffectDescription* description = getAAXEffectDescription();
    Steinberg::TUID expected;
    processorClass.toTUID (expected);
    // vst3PluginId must hold the same 16 bytes as the class passed to init.
    EXPECT_EQ (std::memcmp (description->vst3PluginId, expected, sizeof expected), 0);
    EXPECT_EQ (description->plugins[0].effectId, firstEffectId);
}
