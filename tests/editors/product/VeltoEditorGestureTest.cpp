/*
 * Drives the whole product editor in a real X window with a synthetic pointer and checks the edits
 * the host is told of. EditorInHost creates the application, gives its core a recording host and
 * opens the editor into the window. open returns the room knob's centre in frame coordinates, and
 * count tallies recorded host calls by prefix. The test closes the editor during a drag, then
 * drags again on a reopened editor to check that begin and end calls stay paired.
 */
#include "editors/framework/GUIEditorMaster.h"
#include "editors/framework/GUIEditorSlave.h"
#include "editors/product/VeltoEditor.h"
#include "engine/ApplicationFactory.h"
#include "framework/core/AudioApplication.h"
#include "framework/core/RecordingCoreSupport.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "support/BundleBitmaps.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include "support/HostWindow.h"
#include "support/XTestPointer.h"

using namespace VSTGUI;

namespace
{
/** The product's whole editor in a host's window, with a host that counts the edits it is told of. */
struct EditorInHost : ::testing::Test
{
    void SetUp() override
    {
        // Stops at once without a display, since every step needs a real window.
        ASSERT_NE (window.display, nullptr) << "no X server: the test script starts one";
        ASSERT_NE (application, nullptr);
        // Makes every edit the core reports land in host.calls.
        application->getCore()->setHostHandler (&host);
    }

    void TearDown() override
    {
        // The application is null if creation failed, so there is no editor to close.
        if (application != nullptr)
            application->getEditor()->close();
    }

    /** Opens the editor; the room knob's centre in its window. */
    CPoint open()
    {
        GUIEditorMaster* editor = application->getEditor();
        EXPECT_TRUE (editor->open (window.parent()));
        CControl* room = editor->getSlave (-1)->getControl (VeltoEditor::roomTag);
        CPoint centre = room->getViewSize().getCenter();
        room->localToFrame (centre);
        // The pointer targets the frame's window, the host window's first child.
        pointer = std::make_unique<XTestPointer> (window.display, window.children().at (0));
        // Gives the window turns to map and draw before pointer events arrive.
        runLoop.turn (10);
        return centre;
    }

    long count (const char* kind) const
    {
        // rfind from position 0 matches only a prefix, so count ("end") counts every call starting
        // with "end".
        return std::count_if (host.calls.begin(), host.calls.end(), [&] (const std::string& call) { return call.rfind (kind, 0) == 0; });
    }

    BundleBitmaps bitmaps;
    TestRunLoop runLoop;
    HostWindow window { 890, 487 };
    recording::Host host;
    std::unique_ptr<AudioApplication> application { createApplication() };
    std::unique_ptr<XTestPointer> pointer;
};
}

TEST_F (EditorInHost, ClosingTheEditorInTheMiddleOfADragEndsTheHostsEditOnce)
{
    CPoint room = open();
    pointer->moveTo (int (room.x), int (room.y));
    pointer->press();
    pointer->moveTo (int (room.x), int (room.y) - 30);
    // Waits until at least one perform reaches the host, so the drag is truly under way when the
    // editor closes.
    ASSERT_TRUE (runLoop.turnUntil ([&] { return count ("perform") > 0; }));
    application->getEditor()->close();
    pointer->release();
    runLoop.turn (10);
    // Closing mid-drag must end the host's edit exactly once, and the release after closing must
    // add no second end.
    EXPECT_EQ (count ("begin"), 1);
    EXPECT_EQ (count ("end"), 1);

    // The next drag is whole: begins and ends stay paired.
    room = open();
    pointer->moveTo (int (room.x), int (room.y));
    pointer->press();
    pointer->moveTo (int (room.x), int (room.y) + 30);
    pointer->release();
    // The second drag, on the reopened editor, brings the total to two begins and two ends.
    EXPECT_TRUE (runLoop.turnUntil ([&] { return count ("end") == 2; }));
    EXPECT_EQ (count ("begin"), 2);
}
