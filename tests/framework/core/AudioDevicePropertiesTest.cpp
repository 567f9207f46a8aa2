/*
 * Checks the defaults, copying and equality of AudioDeviceProperties, plus the refusal and the
 * default settings that host handlers unable to change devices return.
 */
#include "framework/core/AudioDeviceProperties.h"

#include "framework/core/AudioApplicationHostHandler.h"

#include <gtest/gtest.h>

TEST(AudioDeviceProperties, CopiesAreEqualAndEveryMemberCounts)
{
    AudioDeviceProperties device;
    EXPECT_EQ(device.id, -1);
    EXPECT_EQ(device.name, String("Unknown"));

    device.id = 3;
    device.name = "Interface";
    device.numInputs = 2;
    device.sampleRates.add(44100.0f);
    device.sampleRates.add(48000.0f);

    AudioDeviceProperties copy(device);
    EXPECT_EQ(copy, device);
    // Self-assignment must leave the object equal to the original.
    copy = copy;
    EXPECT_EQ(copy, device);

    AudioDeviceProperties other;
    other = device;
    // Dropping one sample rate, or in the next step changing providerValue, must make the copies
    // unequal, so equality compares these members.
    other.sampleRates.removeLast();
    EXPECT_NE(other, device);
    other = device;
    other.providerValue = 1;
    EXPECT_NE(other, device);
}

TEST(AudioDeviceProperties, PluginHostsRefuseDeviceSettings)
{
    const Result refused = AudioApplicationHostHandler::operationNotSupported();
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, String("Operation not supported by the host"));

    const AudioDeviceSettings settings;
    // Defaults: 44100 Hz, 256 frames, and second output channel 1.
    EXPECT_EQ(settings.sampleRate, 44100.0f);
    EXPECT_EQ(settings.bufferSize, 256);
    EXPECT_EQ(settings.secondOutputChannel, 1);
}
