/*
 * Builds the audio settings panel's labels, menus and buttons, then fills the menus from the
 * device list and the host handler's current choice. Each menu has a parallel array of values, so
 * a selected index maps back to a device, rate or frame count. onValueChanged updates the held
 * devices and settings as the menus change, refreshing the channel menu and latency label where
 * they depend on them. OK passes the whole choice to the host handler and closes only when it
 * reports success, while Cancel closes at once.
 */
#include "editors/frame/AudioSettingsView.h"

#include "editors/frame/TransparentLabel.h"
#include "editors/widgets/OptionMenu.h"
#include "editors/widgets/TextButton.h"
#include "framework/core/AudioApplicationCore.h"
#include "platform/gui/CFrame.h"

using namespace VSTGUI;

namespace
{
// The frame counts offered, independent of the devices listed.
const int bufferSizes[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096 };
// Rates below this are left out of the menu even when every device offers them.
const float lowestSampleRate = 44100.0f;

CTextLabel* makeLabel (const CRect& rect, const char* text, const CColor& colour, CHoriTxtAlign align)
{
    return makeTransparentLabel (rect, text, kNormalFontSmaller, colour, align);
}

OptionMenu* makeMenu (const CRect& rect, IControlListener* listener, int tag)
{
    return new OptionMenu (rect, listener, tag, nullptr, nullptr, COptionMenu::kCheckStyle);
}

/** The rates every device offers, in the first device's order. */
Array<float> commonSampleRates (const Array<AudioDeviceProperties>& devices)
{
    // With device A offering 44100, 48000 and 96000 and device B offering 48000 and 44100, the
    // result is 44100, 48000, in A's order. No devices gives an empty list, and so an empty rate
    // menu.
    Array<float> common;
    if (devices.getCount() == 0)
        return common;
    for (float rate : devices[0].sampleRates)
    {
        bool everywhere = true;
        // The inner loop stops at the first device that lacks the rate.
        for (int i = 1; i < devices.getCount() && everywhere; ++i)
            everywhere = devices[i].sampleRates.indexOf (rate) >= 0;
        if (everywhere)
            common.add (rate);
    }
    return common;
}
}

AudioSettingsView::AudioSettingsView (const CRect& rect, AudioApplicationCore* owner)
    : CViewContainer (rect), core (owner)
{
    // Stays empty when there is no core, host handler or device provider, which leaves the device
    // and rate menus empty.
    Array<AudioDeviceProperties> devices;
    if (AudioApplicationHostHandler* handler = hostHandler())
    {
        // On failure the defaults stay and are shown where entries match them.
        handler->getAudioDeviceSettings (inputDevice, outputDevice, settings);
        if (AudioDeviceProvider* provider = handler->getAudioDeviceProvider())
            provider->listDevices (devices);
    }
    buildViews (devices);
}

void AudioSettingsView::buildViews (const Array<AudioDeviceProperties>& devices)
{
    // Column positions come from the panel's width: for 400, c1 is 100, half is 200 and c2 is 300,
    // so the device menus span 102 to 286.
    const double w = getWidth(), c1 = w / 4, half = w / 2, c2 = c1 + half;
    const double menuLeft = c1 + 2, menuRight = c1 + half - 14;

    addView (makeLabel (CRect (0, 4, w, 20), "AUDIO SETTINGS", kRedCColor, kCenterText));
    addView (makeLabel (CRect (16, 24, c1, 40), "Input device:", kWhiteCColor, kRightText));
    inputDeviceMenu = makeMenu (CRect (menuLeft, 24, menuRight, 40), this, inputDeviceTag);
    inputDeviceMenu->setHoriAlign (kLeftText);
    inputDeviceMenu->setTextInset (CPoint (4, 0));
    addView (inputDeviceMenu);
    addView (makeLabel (CRect (c2 - 16, 24, c2 + 32, 40), "Channel:", kWhiteCColor, kRightText));
    inputChannelMenu = makeMenu (CRect (c2 + 34, 24, c2 + 82, 40), this, inputChannelTag);
    inputChannelMenu->setTextInset (CPoint (4, 0));
    addView (inputChannelMenu);
    addView (makeLabel (CRect (16, 42, c1, 58), "Output device:", kWhiteCColor, kRightText));
    outputDeviceMenu = makeMenu (CRect (menuLeft, 42, menuRight, 58), this, outputDeviceTag);
    outputDeviceMenu->setHoriAlign (kLeftText);
    outputDeviceMenu->setTextInset (CPoint (4, 0));
    addView (outputDeviceMenu);
    addView (makeLabel (CRect (16, 60, c1, 76), "Sampling rate:", kWhiteCColor, kRightText));
    sampleRateMenu = makeMenu (CRect (menuLeft, 60, menuRight, 76), this, sampleRateTag);
    addView (sampleRateMenu);
    addView (makeLabel (CRect (16, 78, c1, 94), "Buffer size:", kWhiteCColor, kRightText));
    bufferSizeMenu = makeMenu (CRect (menuLeft, 78, menuRight, 94), this, bufferSizeTag);
    addView (bufferSizeMenu);
    addView (makeLabel (CRect (c2 - 16, 78, c2 + 32, 94), "Latency:", kWhiteCColor, kRightText));
    latencyLabel = makeLabel (CRect (c2 + 34, 78, c2 + 82, 94), "", kWhiteCColor, kCenterText);
    addView (latencyLabel);
    addView (new TextButton (CRect (half - 52, 130, half - 4, 154), this, okTag, "OK"));
    addView (new TextButton (CRect (half + 4, 130, half + 52, 154), this, cancelTag, "Cancel"));

    // The menus are filled only after every view exists; fillChannelMenu reads inputDevice as the
    // host reported it, since addDevices does not change it.
    addDevices (devices);
    addSampleRates (devices);
    addBufferSizes();
    fillChannelMenu();
    updateLatencyLabel();
}

void AudioSettingsView::addDevices (const Array<AudioDeviceProperties>& devices)
{
    // Without a core any device qualifies as an output, since every count is at least 0.
    const int outputsNeeded = core != nullptr ? core->getOutputCount() : 0;
    for (const AudioDeviceProperties& device : devices)
    {
        const std::string name = device.name.toStdString();
        // Devices with no input are left out of the input menu.
        if (device.numInputs >= 1)
        {
            inputDeviceMenu->addEntry (name.c_str());
            // The entry's index is the count before the add, that is, the index of the entry just
            // added. When no id matches, this loop marks no entry current.
            if (device.id == inputDevice.id)
                inputDeviceMenu->setCurrent (inputDevices.getCount());
            inputDevices.add (device);
        }
        if (device.numOutputs >= outputsNeeded)
        {
            outputDeviceMenu->addEntry (name.c_str());
            if (device.id == outputDevice.id)
                outputDeviceMenu->setCurrent (outputDevices.getCount());
            outputDevices.add (device);
        }
    }
}

void AudioSettingsView::addSampleRates (const Array<AudioDeviceProperties>& devices)
{
    for (float rate : commonSampleRates (devices))
    {
        if (rate < lowestSampleRate)
            continue;
        sampleRateMenu->addEntry (String (rate, "%.0f").toCString());
        // Exact float equality: a current rate that is not among the listed rates leaves no entry
        // marked by this loop.
        if (rate == settings.sampleRate)
            sampleRateMenu->setCurrent (sampleRateValues.getCount());
        sampleRateValues.add (rate);
    }
}

void AudioSettingsView::addBufferSizes()
{
    for (int frames : bufferSizes)
    {
        bufferSizeMenu->addEntry (String (frames, "%i").toCString());
        if (frames == settings.bufferSize)
            bufferSizeMenu->setCurrent (bufferSizeValues.getCount());
        bufferSizeValues.add (frames);
    }
}

void AudioSettingsView::fillChannelMenu()
{
    inputChannelMenu->removeAllEntry();
    // Entries are numbered from 0; a device with zero inputs leaves the menu empty.
    for (int channel = 0; channel < inputDevice.numInputs; ++channel)
    {
        inputChannelMenu->addEntry (String (channel, "%d").toCString());
        if (channel == settings.inputChannel)
            inputChannelMenu->setCurrent (channel);
    }
    // The channel applied is the one shown, also when the device has fewer channels.
    if (inputChannelMenu->getCurrentIndex() >= 0)
        settings.inputChannel = inputChannelMenu->getCurrentIndex();
}

// Latency is one buffer's duration at the chosen rate; the negated test also catches a NaN, zero
// or negative rate.
void AudioSettingsView::updateLatencyLabel()
{
    // No rate, no latency to show.
    if (! (settings.sampleRate > 0.0f))
    {
        latencyLabel->setText ("");
        return;
    }
    // With 256 frames at 48000 Hz: 256 × 1000 / 48000 = 5.33, shown as "5.3ms".
    const float milliseconds = float (settings.bufferSize) * 1000.0f / settings.sampleRate;
    latencyLabel->setText ((String (milliseconds, "%.1f") + "ms").toStdString());
}

void AudioSettingsView::onValueChanged (int tag, float value)
{
    switch (tag)
    {
        case inputDeviceTag:
            // Each menu case checks the index against its value array before use, so an index with
            // no stored value changes nothing.
            if (const int index = inputDeviceMenu->getCurrentIndex(); index >= 0 && index < inputDevices.getCount())
            {
                inputDevice = inputDevices[index];
                // A new input device rebuilds the channel menu, since its channel count may
                // differ.
                fillChannelMenu();
            }
            break;
        case inputChannelTag:
            if (inputChannelMenu->getCurrentIndex() >= 0)
                settings.inputChannel = inputChannelMenu->getCurrentIndex();
            break;
        case outputDeviceTag:
            if (const int index = outputDeviceMenu->getCurrentIndex(); index >= 0 && index < outputDevices.getCount())
                outputDevice = outputDevices[index];
            break;
        case sampleRateTag:
            if (const int index = sampleRateMenu->getCurrentIndex(); index >= 0 && index < sampleRateValues.getCount())
            {
                settings.sampleRate = sampleRateValues[index];
                updateLatencyLabel();
            }
            break;
        case bufferSizeTag:
            if (const int index = bufferSizeMenu->getCurrentIndex(); index >= 0 && index < bufferSizeValues.getCount())
            {
                settings.bufferSize = bufferSizeValues[index];
                updateLatencyLabel();
            }
            break;
        case okTag:
            // Buttons act only at value 1, the press; other values are ignored.
            if (value == 1.0f)
            {
                AudioApplicationHostHandler* handler = hostHandler();
                // A failed apply, or a missing handler, keeps the panel open with the choice as it
                // is.
                if (handler != nullptr && handler->setAudioDeviceSettings (inputDevice, outputDevice, settings).success)
                    close();
            }
            break;
        case cancelTag:
            if (value == 1.0f)
                close();
            break;
        default:
            break;
    }
}

void AudioSettingsView::close()
{
    // The frame's event dispatch holds this view until the click has unwound.
    if (CFrame* owner = getFrame())
        owner->removeView (this, true);
}

AudioApplicationHostHandler* AudioSettingsView::hostHandler() const
{
    return core != nullptr ? core->getHostHandler() : nullptr;
}
