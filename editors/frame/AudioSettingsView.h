#pragma once

#include "containers/Array.h"
#include "editors/framework/ControlListener.h"
#include "framework/core/AudioDeviceProperties.h"
#include "framework/core/AudioDeviceSettings.h"
#include "platform/gui/CViewContainer.h"

class AudioApplicationCore;
class AudioApplicationHostHandler;
class OptionMenu;

namespace VSTGUI
{
class CTextLabel;
}

/**
    The modal panel in which a host that owns the audio devices lets the user choose the input
    and output device, the input channel, the sample rate and the buffer size. It asks the
    core's host handler for the current choice and the devices on offer when it is built, and
    hands the choice back only on OK; Cancel leaves the host untouched. Either closes the panel
    by removing it from its frame.

    Every menu entry carries its own value (a device record, a rate, a frame count) by entry
    index, so entries with equal texts still pick different values.
*/
class AudioSettingsView : public VSTGUI::CViewContainer, public ControlListener
{
public:
    enum Tag
    {
        inputDeviceTag = 0,
        inputChannelTag,
        outputDeviceTag,
        sampleRateTag,
        bufferSizeTag,
        okTag,
        cancelTag
    };

    /** The core must outlive the view; its host handler is asked at once. */
    AudioSettingsView (const VSTGUI::CRect& rect, AudioApplicationCore* core);

    const AudioDeviceProperties& getInputDevice() const { return inputDevice; }
    const AudioDeviceProperties& getOutputDevice() const { return outputDevice; }
    const AudioDeviceSettings& getSettings() const { return settings; }

protected:
    void onValueChanged (int tag, float value) override;

private:
    void buildViews (const Array<AudioDeviceProperties>& devices);
    void addDevices (const Array<AudioDeviceProperties>& devices);
    void addSampleRates (const Array<AudioDeviceProperties>& devices);
    void addBufferSizes();
    void fillChannelMenu();
    void updateLatencyLabel();
    void close();
    AudioApplicationHostHandler* hostHandler() const;

    AudioApplicationCore* core;
    AudioDeviceProperties inputDevice, outputDevice;
    AudioDeviceSettings settings;
    OptionMenu* inputDeviceMenu = nullptr;
    OptionMenu* inputChannelMenu = nullptr;
    OptionMenu* outputDeviceMenu = nullptr;
    OptionMenu* sampleRateMenu = nullptr;
    OptionMenu* bufferSizeMenu = nullptr;
    VSTGUI::CTextLabel* latencyLabel = nullptr;
    // One element per menu entry, in entry order.
    Array<AudioDeviceProperties> inputDevices, outputDevices;
    Array<float> sampleRateValues;
    Array<int> bufferSizeValues;
};
