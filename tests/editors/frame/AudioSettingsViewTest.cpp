/*
 * Tests AudioSettingsView, the modal panel for choosing input and output devices, input channel,
 * sample rate and buffer size. The fixture connects a recording::Core to a devices::Host whose
 * listed devices, current devices, settings and refusals each test sets before building a view.
 * Views made by open() become the frame's modal view and belong to it; others live on the stack.
 * The tests find widgets by tag, find the latency label by its rectangle, pick menu entries
 * directly or click through the frame's mouse calls, and check what the host received.
 */
#include "editors/frame/AudioSettingsView.h"
#include "editors/frame/DeviceHostSupport.h"
#include "editors/widgets/OptionMenu.h"
#include "editors/widgets/TextButton.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using devices::device;

namespace
{
// A 400 × 160 panel centred in the 890 × 487 frame: (890 − 400) / 2 = 245 and (487 − 160) / 2 =
// 163.5.
const CRect centred (245, 163.5, 645, 323.5);

// Entry titles in menu order.
std::vector<std::string> entries (COptionMenu* menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < menu->getNbEntries(); ++i)
        texts.push_back (menu->getEntry (i)->title);
    return texts;
}

std::string current (COptionMenu* menu)
{
    // An empty string when the menu has no current entry.
    return menu->getCurrent() != nullptr ? menu->getCurrent()->title : "";
}

struct AudioSettingsFixture : ::testing::Test
{
    AudioSettingsFixture()
    {
        // The host is attached before any view is built, so a view reads these devices and
        // settings when it is constructed; the current device is listed only where a test adds it.
        core.setHostHandler (&host);
        host.currentInput = device (1, "Built-in", 2, 2, { 44100, 48000 });
        host.currentOutput = host.currentInput;
        host.settings.sampleRate = 48000;
        host.settings.bufferSize = 256;
    }

    /** A view as the frame shows it, owned by the frame. */
    AudioSettingsView* open()
    {
        // The frame takes ownership through setModalView, so the test never deletes the view.
        auto* view = new AudioSettingsView (centred, &core);
        EXPECT_TRUE (frame->setModalView (view));
        return view;
    }

    template <typename T>
    T* child (AudioSettingsView* view, int tag)
    {
        // Searches direct children only and returns the first of type T with the tag, or nullptr.
        for (int i = 0; i < view->getNbViews(); ++i)
            if (auto* control = dynamic_cast<T*> (view->getView (i)); control != nullptr && control->getTag() == tag)
                return control;
        return nullptr;
    }

    OptionMenu* menu (AudioSettingsView* view, int tag) { return child<OptionMenu> (view, tag); }

    // The latency value has no tag, so it is found by its rectangle; "missing" tells a missing
    // label apart from one with empty text.
    std::string latency (AudioSettingsView* view)
    {
        for (int i = 0; i < view->getNbViews(); ++i)
            if (auto* label = dynamic_cast<CTextLabel*> (view->getView (i)))
                if (label->getViewSize() == CRect (334, 78, 382, 94))
                    return label->getText();
        return "missing";
    }

    /** A click on a button of the modal view, through the frame as the window delivers it. */
    void click (AudioSettingsView* view, int tag)
    {
        const CRect local = child<TextButton> (view, tag)->getViewSize();
        // The button's rectangle is relative to the panel; adding the panel's top-left corner
        // gives frame coordinates.
        const CPoint where = local.getCenter() + view->getViewSize().getTopLeft();
        // A press and release at the same point, delivered to the frame, make the click reach the
        // modal view's button.
        frame->platformOnMouseDown (where, CButtonState (kLButton));
        frame->platformOnMouseUp (where, CButtonState (kLButton));
    }

    // Members are built in declaration order, so descriptor exists before core uses it, and
    // destroyed in reverse, so the frame and the view it owns go before host and core.
    TestRunLoop runLoop;
    recording::Descriptor descriptor;
    recording::Core core { descriptor };
    devices::Host host;
    ScopedFrame frame { CRect (0, 0, 890, 487) };
};
}

TEST_F (AudioSettingsFixture, ViewsSitWhereTheLayoutPutsThem)
{
    host.provider.listed.add (host.currentInput);
    AudioSettingsView* view = open();
    EXPECT_EQ (view->getViewSize(), centred);

    struct Expected { const char* text; CRect rect; };
    const Expected labels[] = {
        { "AUDIO SETTINGS", CRect (0, 4, 400, 20) },    { "Input device:", CRect (16, 24, 100, 40) },
        { "Channel:", CRect (284, 24, 332, 40) },       { "Output device:", CRect (16, 42, 100, 58) },
        { "Sampling rate:", CRect (16, 60, 100, 76) },  { "Buffer size:", CRect (16, 78, 100, 94) },
        { "Latency:", CRect (284, 78, 332, 94) },
    };
    std::vector<CTextLabel*> shown;
    // Only labels that are not option menus are collected, and in child order, so the seven fixed
    // labels come first and the latency value last.
    for (int i = 0; i < view->getNbViews(); ++i)
        if (auto* label = dynamic_cast<CTextLabel*> (view->getView (i)); label != nullptr && dynamic_cast<COptionMenu*> (label) == nullptr)
            shown.push_back (label);
    ASSERT_EQ (shown.size(), std::size (labels) + 1);   // and the latency value
    for (size_t i = 0; i < std::size (labels); ++i)
    {
        CTextLabel* label = shown[i];
        EXPECT_EQ (label->getText(), labels[i].text);
        EXPECT_EQ (label->getViewSize(), labels[i].rect) << labels[i].text;
        EXPECT_EQ (label->getFont(), kNormalFontSmaller) << labels[i].text;
        // The title is red and every other label is white.
        EXPECT_EQ (label->getFontColor(), i == 0 ? kRedCColor : kWhiteCColor) << labels[i].text;
        EXPECT_EQ (label->getBackColor(), kTransparentCColor) << labels[i].text;
    }
    EXPECT_EQ (shown.back()->getViewSize(), CRect (334, 78, 382, 94));

    const std::pair<int, CRect> menus[] = {
        { AudioSettingsView::inputDeviceTag, CRect (102, 24, 286, 40) }, { AudioSettingsView::inputChannelTag, CRect (334, 24, 382, 40) },
        { AudioSettingsView::outputDeviceTag, CRect (102, 42, 286, 58) }, { AudioSettingsView::sampleRateTag, CRect (102, 60, 286, 76) },
        { AudioSettingsView::bufferSizeTag, CRect (102, 78, 286, 94) },
    };
    for (const auto& [tag, rect] : menus)
    {
        ASSERT_NE (menu (view, tag), nullptr) << tag;
        EXPECT_EQ (menu (view, tag)->getViewSize(), rect) << tag;
        EXPECT_EQ (menu (view, tag)->getMenuStyle(), COptionMenu::kCheckStyle) << tag;
    }
    EXPECT_EQ (child<TextButton> (view, AudioSettingsView::okTag)->getViewSize(), CRect (148, 130, 196, 154));
    EXPECT_EQ (child<TextButton> (view, AudioSettingsView::cancelTag)->getViewSize(), CRect (204, 130, 252, 154));
    // The buffer sizes are the powers of two from 32 to 4096.
    EXPECT_EQ (entries (menu (view, AudioSettingsView::bufferSizeTag)),
               (std::vector<std::string> { "32", "64", "128", "256", "512", "1024", "2048", "4096" }));
}

TEST_F (AudioSettingsFixture, OnlyRatesEveryDeviceOffersFrom44100UpAreListed)
{
    struct Case { std::vector<std::vector<float>> rates; std::vector<std::string> shown; };
    // Only rates every device lists survive, from 44100 up, in the first device's order: in the
    // first case 44100 is missing from the second device, in the second 22050 is below the floor,
    // and with no devices the menu is empty.
    const Case cases[] = {
        { { { 44100, 48000, 96000 }, { 48000, 96000 } }, { "48000", "96000" } },
        { { { 22050, 44100 } }, { "44100" } },
        { { { 96000, 48000 }, { 48000, 96000, 192000 } }, { "96000", "48000" } },
        { {}, {} },
    };
    for (const Case& c : cases)
    {
        host.provider.listed.clear();
        int id = 0;
        for (const auto& rates : c.rates)
        {
            AudioDeviceProperties d = device (id++, "Device", 2, 2, {});
            for (float rate : rates)
                d.sampleRates.add (rate);
            host.provider.listed.add (d);
        }
        AudioSettingsView view (centred, &core);
        // Streaming the device count names the failing case.
        EXPECT_EQ (entries (menu (&view, AudioSettingsView::sampleRateTag)), c.shown) << c.rates.size();
    }
}

TEST_F (AudioSettingsFixture, LatencyFollowsRateAndBufferSize)
{
    host.provider.listed.add (device (1, "Built-in", 2, 2, { 44100, 48000 }));
    host.settings.sampleRate = 44100;
    AudioSettingsView view (centred, &core);
    // 256 frames at 44100 Hz last 5.805 ms, shown as 5.8ms.
    EXPECT_EQ (latency (&view), "5.8ms");
    EXPECT_EQ (current (menu (&view, AudioSettingsView::sampleRateTag)), "44100");
    EXPECT_EQ (current (menu (&view, AudioSettingsView::bufferSizeTag)), "256");

    // Entry 1 of the rate menu is 48000 and entry 4 of the buffer menu is 512, so the latency
    // becomes 512 / 48000 = 10.67 ms.
    menu (&view, AudioSettingsView::sampleRateTag)->entryPicked (1);
    menu (&view, AudioSettingsView::bufferSizeTag)->entryPicked (4);
    EXPECT_EQ (view.getSettings().sampleRate, 48000.0f);
    EXPECT_EQ (view.getSettings().bufferSize, 512);
    EXPECT_EQ (latency (&view), "10.7ms");
}

TEST_F (AudioSettingsFixture, ARateOfZeroShowsNoLatency)
{
    host.settings.sampleRate = 0;
    AudioSettingsView view (centred, &core);
    // With a rate of zero the latency shows nothing rather than a value divided by zero.
    EXPECT_EQ (latency (&view), "");
}

TEST_F (AudioSettingsFixture, DevicesWithTheSameNameKeepTheirOwnIds)
{
    host.provider.listed.add (device (3, "USB Audio", 2, 2, { 48000 }));
    host.provider.listed.add (device (7, "USB Audio", 2, 2, { 48000 }));
    AudioSettingsView* view = open();
    OptionMenu* inputs = menu (view, AudioSettingsView::inputDeviceTag);
    OptionMenu* outputs = menu (view, AudioSettingsView::outputDeviceTag);
    ASSERT_EQ (entries (inputs), (std::vector<std::string> { "USB Audio", "USB Audio" }));
    ASSERT_EQ (entries (outputs), entries (inputs));

    // Menus with equal titles must map each index to its own device id; the last pass leaves input
    // 3 and output 7, which OK then hands to the host.
    for (int pick : { 0, 1, 0 })
    {
        inputs->entryPicked (pick);
        outputs->entryPicked (1 - pick);
        EXPECT_EQ (view->getInputDevice().id, pick == 0 ? 3 : 7);
        EXPECT_EQ (view->getOutputDevice().id, pick == 0 ? 7 : 3);
    }
    click (view, AudioSettingsView::okTag);
    EXPECT_EQ (host.appliedInput.id, 3);
    EXPECT_EQ (host.appliedOutput.id, 7);
}

TEST_F (AudioSettingsFixture, ANewInputDeviceBringsItsOwnChannels)
{
    host.provider.listed.add (device (1, "Built-in", 2, 2, { 48000 }));
    host.provider.listed.add (device (2, "Interface", 8, 8, { 48000 }));
    host.settings.inputChannel = 1;
    AudioSettingsView view (centred, &core);
    OptionMenu* channels = menu (&view, AudioSettingsView::inputChannelTag);
    // The input channel menu lists 0 up to one less than the device's input channel count.
    EXPECT_EQ (entries (channels), (std::vector<std::string> { "0", "1" }));
    EXPECT_EQ (current (channels), "1");

    menu (&view, AudioSettingsView::inputDeviceTag)->entryPicked (1);
    EXPECT_EQ (entries (channels), (std::vector<std::string> { "0", "1", "2", "3", "4", "5", "6", "7" }));
    // Channel 1 stays chosen when the new device also has it.
    EXPECT_EQ (current (channels), "1");
    channels->entryPicked (6);
    EXPECT_EQ (view.getSettings().inputChannel, 6);

    // Back on two channels, channel 6 is gone: the first is shown and is the one applied.
    menu (&view, AudioSettingsView::inputDeviceTag)->entryPicked (0);
    EXPECT_EQ (entries (channels).size(), 2u);
    EXPECT_EQ (current (channels), "0");
    EXPECT_EQ (view.getSettings().inputChannel, 0);
}

TEST_F (AudioSettingsFixture, MenusOfferOnlyDevicesThatFit)
{
    host.provider.listed.add (device (1, "Speakers", 0, 2, { 48000 }));
    host.provider.listed.add (device (2, "Microphone", 1, 1, { 48000 }));
    host.provider.listed.add (device (3, "Interface", 4, 4, { 48000 }));
    host.currentInput = host.provider.listed[2];
    host.currentOutput = host.provider.listed[0];
    AudioSettingsView view (centred, &core);
    // Inputs list only devices with input channels and outputs only those with output channels, so
    // Speakers with no inputs is left out of the input menu.
    EXPECT_EQ (entries (menu (&view, AudioSettingsView::inputDeviceTag)), (std::vector<std::string> { "Microphone", "Interface" }));
    EXPECT_EQ (entries (menu (&view, AudioSettingsView::outputDeviceTag)), (std::vector<std::string> { "Speakers", "Interface" }));
    EXPECT_EQ (current (menu (&view, AudioSettingsView::inputDeviceTag)), "Interface");
    EXPECT_EQ (current (menu (&view, AudioSettingsView::outputDeviceTag)), "Speakers");
}

TEST_F (AudioSettingsFixture, WithoutDevicesTheDefaultsShow)
{
    // The host refuses the query and has no provider, so no device, rate or channel is known.
    host.refuseQuery = true;
    host.withProvider = false;
    AudioSettingsView view (centred, &core);
    EXPECT_EQ (menu (&view, AudioSettingsView::inputDeviceTag)->getNbEntries(), 0);
    EXPECT_EQ (menu (&view, AudioSettingsView::outputDeviceTag)->getNbEntries(), 0);
    EXPECT_EQ (menu (&view, AudioSettingsView::sampleRateTag)->getNbEntries(), 0);
    EXPECT_EQ (menu (&view, AudioSettingsView::inputChannelTag)->getNbEntries(), 0);
    EXPECT_EQ (current (menu (&view, AudioSettingsView::bufferSizeTag)), "256");
    EXPECT_EQ (view.getInputDevice().name.toStdString(), "Unknown");
    // 5.8ms matches 256 frames at 44100 Hz, not the host's 48000.
    EXPECT_EQ (latency (&view), "5.8ms");
}

TEST_F (AudioSettingsFixture, OkClosesOnlyWhenTheHostAppliesTheChoice)
{
    host.provider.listed.add (host.currentInput);
    host.refuseApply = true;
    AudioSettingsView* view = open();
    // Entry 5 of the buffer menu is 1024.
    menu (view, AudioSettingsView::bufferSizeTag)->entryPicked (5);
    click (view, AudioSettingsView::okTag);
    EXPECT_EQ (host.applyCount, 1);
    // A refused apply leaves the view open as the modal view.
    ASSERT_EQ (frame->getModalView(), view);

    // The choice survives the refusal and reaches the host on the next OK, which closes the view.
    host.refuseApply = false;
    click (view, AudioSettingsView::okTag);
    EXPECT_EQ (host.applyCount, 2);
    EXPECT_EQ (host.applied.bufferSize, 1024);
    EXPECT_EQ (host.applied.sampleRate, 48000.0f);
    EXPECT_EQ (frame->getModalView(), nullptr);
    // Once applied, the view is removed from the frame and the frame has no children left.
    EXPECT_EQ (frame->getNbViews(), 0);
}

TEST_F (AudioSettingsFixture, CancelClosesWithoutTellingTheHost)
{
    AudioSettingsView* view = open();
    // Entry 0 is 32, a change that must never reach the host.
    menu (view, AudioSettingsView::bufferSizeTag)->entryPicked (0);
    click (view, AudioSettingsView::cancelTag);
    EXPECT_EQ (host.applyCount, 0);
    EXPECT_EQ (frame->getModalView(), nullptr);
    EXPECT_EQ (frame->getNbViews(), 0);
}

TEST_F (AudioSettingsFixture, RendersAsReviewed)
{
    host.provider.listed.add (device (1, "Built-in", 2, 2, { 44100, 48000 }));
    host.provider.listed.add (device (2, "USB Audio", 8, 8, { 44100, 48000, 96000 }));
    host.settings.bufferSize = 512;
    frame->setBackgroundColor (kWhiteCColor);
    AudioSettingsView* view = open();
    auto image = renderOffscreen (frame.get());
    // Renders the whole frame offscreen and compares it with the stored reference image.
    const ImageComparison comparison = compareWithReference (image->getSurface(), "audio-settings");
    EXPECT_TRUE (comparison.matches) << comparison.message;
    // A black panel on the frame's own background, from its computed corner on.
    EXPECT_EQ (pixelAt (image->getSurface(), 250, 300), (Pixel { 0, 0, 0, 255 }));
    // 512 frames at the fixture's 48000 Hz give 10.7ms.
    EXPECT_EQ (latency (view), "10.7ms");
}
