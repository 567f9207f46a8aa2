/*
 * Drives the standalone editor's audio settings view through its frame, the way a window would.
 * The fixture gives the device host two devices that share one name. It opens the view either by a
 * click or by a press on the command tag. The tests check where the modal view sits, that its own
 * buttons remove it, and that OK hands the host the device picked by its position in the list.
 */
#include <gtest/gtest.h>

#include "editors/frame/AudioSettingsView.h"
#include "editors/frame/DeviceHostSupport.h"
#include "editors/frame/FrameTestSupport.h"

using namespace VSTGUI;
using namespace frametest;
using devices::device;

namespace
{
/** A frame whose host owns two devices of the same name. */
struct AudioSettingsFrameTest : FrameFixture
{
    // Device 3 is the current input and output and is listed first, so menu entry 0 is device 3
    // and entry 1 is device 7. Only their ids and channel counts tell them apart.
    AudioSettingsFrameTest()
    {
        deviceHost.currentInput = device (3, "USB Audio", 2, 2, { 44100, 48000 });
        deviceHost.currentOutput = deviceHost.currentInput;
        deviceHost.provider.listed.add (deviceHost.currentInput);
        deviceHost.provider.listed.add (device (7, "USB Audio", 4, 2, { 44100, 48000 }));
    }

    /** A click on a button inside container, as the window delivers it. */
    void clickButton (CViewContainer* container, int tag) const
    {
        CControl* button = findView<CControl> (container, tag);
        ASSERT_NE (button, nullptr) << tag;
        CPoint where = button->getViewSize().getCenter();
        button->localToFrame (where);
        window()->platformOnMouseDown (where, CButtonState (kLButton));
        window()->platformOnMouseUp (where, CButtonState (kLButton));
    }

    CFrame* window() const { return standalone.editor->getFrame(); }
    AudioSettingsView* shownView() const { return dynamic_cast<AudioSettingsView*> (window()->getModalView()); }

    void pressIO() const
    {
        // The value 1.0 is the press that opens the view, and the 0.0 that follows is the release.
        standalone.editor->valueChangedForTag (DefaultGUIWrapper::audioSettingsCommand, 1.0f);
        standalone.editor->valueChangedForTag (DefaultGUIWrapper::audioSettingsCommand, 0.0f);
    }

    devices::Host deviceHost;
    // This is declared after deviceHost, so the host already exists when the instance takes its
    // address, and the host is destroyed after the instance.
    Instance standalone { &deviceHost };
};
}

TEST_F (AudioSettingsFrameTest, TheIOButtonOpensTheAudioSettingsInTheMiddleOfTheFrame)
{
    open (standalone);
    clickButton (window(), DefaultGUIWrapper::audioSettingsCommand);
    AudioSettingsView* view = shownView();
    ASSERT_NE (view, nullptr);
    // The view is centred at x = (245 + 645) / 2 = 445 and y = (163.5 + 323.5) / 2 = 243.5, with a
    // size of 400 by 160.
    EXPECT_EQ (view->getViewSize(), CRect (245, 163.5, 645, 323.5));
    EXPECT_EQ (view->getInputDevice().id, 3);
}

TEST_F (AudioSettingsFrameTest, TheViewClosesItselfFromItsOwnButtons)
{
    open (standalone);
    const int viewsBefore = window()->getNbViews();

    pressIO();
    ASSERT_NE (shownView(), nullptr);
    clickButton (shownView(), AudioSettingsView::cancelTag);
    EXPECT_EQ (window()->getModalView(), nullptr);
    EXPECT_EQ (window()->getNbViews(), viewsBefore);
    EXPECT_EQ (deviceHost.applyCount, 0);

    // The second device of the same name, then OK: the host gets that device and the view goes.
    pressIO();
    ASSERT_NE (shownView(), nullptr);
    // Entry 1 is the second listed device. The checks on id 7 and four inputs show that the host
    // got that device and not device 3, whose name is the same.
    findView<COptionMenu> (shownView(), AudioSettingsView::inputDeviceTag)->entryPicked (1);
    clickButton (shownView(), AudioSettingsView::okTag);
    EXPECT_EQ (deviceHost.applyCount, 1);
    EXPECT_EQ (deviceHost.appliedInput.id, 7);
    EXPECT_EQ (deviceHost.appliedInput.numInputs, 4);
    EXPECT_EQ (window()->getModalView(), nullptr);
    EXPECT_EQ (window()->getNbViews(), viewsBefore);
}
