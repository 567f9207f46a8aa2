#include "platform/gui/CDataBrowser.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "PanelTestSupport.h"

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include "support/HostWindow.h"
#include "support/XTestPointer.h"

#include <X11/Xutil.h>

using namespace VSTGUI;
using namespace panel;

namespace
{
/** The product panel in a real window over a folder of 200 responses, dragged with the real pointer. */
struct ScrollTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (window.display, nullptr) << "no X server: the test script starts one";
        writeResponse (files / "IR 000.wav");
        for (int i = 1; i < 200; ++i)
        {
            char name[32];
            std::snprintf (name, sizeof name, "IR %03d.wav", i);
            std::fclose (std::fopen ((files / name).c_str(), "wb"));
        }
        ASSERT_TRUE (panel.host.open (window.parent()));
        panel.editor->scanFolder (0, File (String (files.path().c_str())), File());
        list = panel.editor->getListView (0);
        ASSERT_EQ (list->getDelegate()->dbGetNumRows (list), 201);
        CPoint corner = list->getViewSize().getTopLeft();
        list->localToFrame (corner);
        top = int (corner.y);
        bottom = top + int (list->getHeight());
        scrollbarX = int (corner.x + list->getWidth()) - 4;
        frameWindow = window.children().at (0);
        ASSERT_TRUE (panel.runLoop.turnUntil ([&] { return scroller().first >= 0; })) << "the list never showed its scroller";
    }

    /** The first and last window rows where the scroller is drawn; (-1, -1) until the list is. */
    std::pair<int, int> scroller() const
    {
        XImage* column = XGetImage (window.display, frameWindow, scrollbarX, top, 1, unsigned (bottom - top), AllPlanes, ZPixmap);
        std::pair<int, int> rows { -1, -1 };
        bool listShown = false;
        for (int y = 0; column != nullptr && y < bottom - top; ++y)
        {
            // The rows' colours are light; the translucent dark grey scroller darkens them.
            const bool dark = ((XGetPixel (column, 0, y) >> 8) & 0xFF) < 160;
            listShown = listShown || ! dark;
            if (dark)
                rows = { rows.first < 0 ? top + y : rows.first, top + y };
        }
        if (column != nullptr)
            XDestroyImage (column);
        return listShown ? rows : std::pair { -1, -1 };
    }

    /** Turns the run loop until the scroller is drawn somewhere else than from top. */
    int scrollerTopAfterMovingFrom (int from)
    {
        panel.runLoop.turnUntil ([&] { return scroller().first != from; });
        return scroller().first;
    }

    int firstRow() const        { return list->getFirstVisibleRow(); }
    int page() const            { return int (list->getHeight() / 16); }

    TemporaryFolder files;
    HostWindow window { 888, 439 };
    PanelFixture panel;
    CDataBrowser* list = nullptr;
    Window frameWindow = 0;
    int top = 0, bottom = 0, scrollbarX = 0;
};
}

TEST_F (ScrollTest, TheScrollerFollowsADragFromWhereItWasGrabbed)
{
    XTestPointer pointer (window.display, frameWindow);
    const auto [first, last] = scroller();
    const int grab = (last - first) / 2;
    pointer.moveTo (scrollbarX, first + grab);
    pointer.press();
    for (int step = 1; step <= 6; ++step)
        pointer.moveTo (scrollbarX, first + grab + 10 * step);
    const int shown = scrollerTopAfterMovingFrom (first);
    // The point grabbed stays under the pointer (to the pixel a row moves the scroller), and the
    // rows follow: 60 of the 189 rows that lie below the first page take the scroller 60 pixels
    // along the 187 it travels.
    EXPECT_NEAR (shown, first + 60, 1);
    EXPECT_NEAR (firstRow(), 60 * (201 - page()) / (bottom - top - 2 - (last - first + 1)), 1);

    // Past the end of the track the last page shows; the pointer may leave the list meanwhile.
    pointer.moveTo (scrollbarX + 40, bottom + 80);
    panel.runLoop.turnUntil ([&] { return firstRow() == 201 - page(); });
    pointer.release();
    EXPECT_EQ (firstRow(), 201 - page());
    EXPECT_TRUE (panel.runLoop.turnUntil ([&] { return scroller().second == bottom - 2; })) << scroller().second;
}

TEST_F (ScrollTest, APressOnTheTrackPagesTowardsIt)
{
    XTestPointer pointer (window.display, frameWindow);
    pointer.click (scrollbarX, bottom - 20);
    ASSERT_TRUE (panel.runLoop.turnUntil ([&] { return firstRow() != 0; }));
    EXPECT_EQ (firstRow(), page());
    pointer.click (scrollbarX, bottom - 20);
    ASSERT_TRUE (panel.runLoop.turnUntil ([&] { return firstRow() != page(); }));
    EXPECT_EQ (firstRow(), 2 * page());

    // Above the scroller: a page back.
    pointer.click (scrollbarX, top + 2);
    ASSERT_TRUE (panel.runLoop.turnUntil ([&] { return firstRow() != 2 * page(); }));
    EXPECT_EQ (firstRow(), page());
}
