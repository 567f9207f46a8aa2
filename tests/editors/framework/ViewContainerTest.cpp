/*
 * Tests how a ViewContainer with a listener routes a press, move and release. Presses inside its
 * enabled drag area stay with the container and are reported twice, once as plain events and once
 * as drag events. Presses elsewhere reach the children as a plain CViewContainer would pass them,
 * while the listener still hears every down, move and up. Reports journals the listener's calls,
 * Child journals what reaches the child, and gesture drives one left-button gesture in parent
 * coordinates. The fixture puts the container at (10,20), so parent and local points differ by
 * that offset.
 */
#include "editors/framework/ControlListener.h"
#include "editors/framework/ViewContainer.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{
using Journal = std::vector<std::string>;

// Truncates both coordinates to integers so journal entries compare as exact strings; for example
// (59, 29) gives "59,29".
std::string at (const CPoint& p)
{
    return std::to_string (int (p.x)) + "," + std::to_string (int (p.y));
}

// Journals every mouse callback with its point; valueChanged does nothing because only mouse
// reports are checked.
struct Reports : ControlListener
{
    void valueChanged (CControl*) override {}
    void onViewMouseDown (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("down " + at (p)); }
    void onViewMouseUp (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("up " + at (p)); }
    void onViewMouseMoved (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("moved " + at (p)); }
    void onDragAreaMouseDown (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("drag down " + at (p)); }
    void onDragAreaMouseMoved (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("drag moved " + at (p)); }
    void onDragAreaMouseUp (ViewContainer*, const CPoint& p, const CButtonState&) override { journal.push_back ("drag up " + at (p)); }
    Journal journal;
};

// A child that takes every press, as a control would.
struct Child : CView
{
    Child (const CRect& r, Journal& target) : CView (r), journal (target) {}
    // The child fills the container from its local origin, so its points are container-local: a
    // press at parent (60,25) is journaled as "50,5".
    CMouseEventResult onMouseDown (CPoint& p, const CButtonState&) override { journal.push_back ("child down " + at (p)); return kMouseEventHandled; }
    CMouseEventResult onMouseUp (CPoint& p, const CButtonState&) override { journal.push_back ("child up " + at (p)); return kMouseEventHandled; }
    CMouseEventResult onMouseMoved (CPoint& p, const CButtonState&) override { journal.push_back ("child moved " + at (p)); return kMouseEventHandled; }
    Journal& journal;
};

struct Results
{
    CMouseEventResult down, moved, up;
    // Lets a test check a whole gesture's three results with one EXPECT_EQ.
    bool operator== (const Results& other) const { return down == other.down && moved == other.moved && up == other.up; }
};

// Press, drag to the second point and release, in the container's parent coordinates.
Results gesture (CView& container, CPoint press, CPoint to)
{
    Results r;
    r.down = container.onMouseDown (press, kLButton);
    // The move and the release share the end point, so expected journals show "moved" and "up" at
    // the same coordinates.
    r.moved = container.onMouseMoved (to, kLButton);
    r.up = container.onMouseUp (to, kLButton);
    return r;
}

struct ContainerFixture : ::testing::Test
{
    ContainerFixture()
    {
        // The child covers the whole 100 by 100 container, so any press inside the frame but
        // outside the drag area lands on a view that takes it.
        container->addView (new Child (CRect (0, 0, 100, 100), journal));
        // Given in local coordinates (x 0 to 50, y 0 to 10); getDragArea reads it back shifted by
        // the container's origin, as (10, 20, 60, 30).
        container->setDragArea (CRect (0, 0, 50, 10));
    }
    // Releases the reference the fixture took with new.
    ~ContainerFixture() override { container->forget(); }

    Journal journal;
    Reports reports;
    // Declared after reports, so the listener pointer it gets refers to a member that is already
    // constructed.
    ViewContainer* container = new ViewContainer (CRect (10, 20, 110, 120), &reports);
};
}

TEST_F (ContainerFixture, APressInsideTheDragAreaStaysWithTheContainer)
{
    container->setDragAreaEnabled (true);
    EXPECT_EQ (container->getDragArea(), CRect (10, 20, 60, 30));
    // (59,29) lies just inside the area's right and bottom edges at (60,30); the move to (70,40)
    // leaves the area, yet the whole gesture stays a drag.
    const Results r = gesture (*container, CPoint (59, 29), CPoint (70, 40));
    EXPECT_EQ (r, (Results { kMouseEventHandled, kMouseEventHandled, kMouseEventHandled }));
    // Each plain report comes before its drag report, and the child's journal stays empty because
    // the press never reaches it.
    EXPECT_EQ (reports.journal, (Journal { "down 59,29", "drag down 59,29", "moved 70,40", "drag moved 70,40", "up 70,40", "drag up 70,40" }));
    EXPECT_TRUE (journal.empty());
}

TEST_F (ContainerFixture, APressOnTheRightOrBottomEdgeGoesToTheKit)
{
    container->setDragAreaEnabled (true);
    // (60,25) lies on the right edge x = 60 and (30,30) on the bottom edge y = 30; neither counts
    // as inside the drag area.
    for (CPoint edge : { CPoint (60, 25), CPoint (30, 30) })
    {
        reports.journal.clear();
        journal.clear();
        gesture (*container, edge, edge);
        EXPECT_EQ (reports.journal, (Journal { "down " + at (edge), "moved " + at (edge), "up " + at (edge) }));
        // The child's journal is container-local: (60,25) becomes "50,5".
        const std::string local = at (CPoint (edge).offset (-10, -20));
        ASSERT_FALSE (journal.empty());
        EXPECT_EQ (journal.front(), "child down " + local);
    }
}

TEST_F (ContainerFixture, WithoutDragAreaItBehavesAsTheKitsContainerAnsweringEveryMoveAsHandled)
{
    Journal kitJournal;
    // A plain CViewContainer with the same frame and children gives the reference results.
    auto* kit = new CViewContainer (CRect (10, 20, 110, 120));
    kit->addView (new Child (CRect (0, 0, 100, 100), kitJournal));
    kit->addView (new CView (CRect (0, 80, 100, 100)));     // a child that takes nothing
    container->addView (new CView (CRect (0, 80, 100, 100)));
    const std::pair<CPoint, CPoint> gestures[] = { { CPoint (20, 25), CPoint (30, 30) },     // on the child
                                                   { CPoint (20, 110), CPoint (30, 110) },   // on the idle child
                                                   { CPoint (5, 5), CPoint (6, 6) } };       // outside
    // The second press, (20,110), is local (10,90), inside the idle child's rectangle at the
    // bottom. The third, (5,5), is outside the frame, which starts at (10,20).
    for (const auto& [press, to] : gestures)
    {
        journal.clear();
        kitJournal.clear();
        reports.journal.clear();
        const Results kitResults = gesture (*kit, press, to);
        const Results results = gesture (*container, press, to);
        EXPECT_EQ (results.down, kitResults.down) << at (press);
        EXPECT_EQ (results.up, kitResults.up) << at (press);
        // Down and up must match the kit's, but a move is always expected as handled, whatever the
        // kit answers.
        EXPECT_EQ (results.moved, kMouseEventHandled) << at (press);
        EXPECT_EQ (journal, kitJournal) << at (press);
        // The drag area was never enabled here, so the listener gets only plain reports, even for
        // the press outside the frame.
        EXPECT_EQ (reports.journal, (Journal { "down " + at (press), "moved " + at (to), "up " + at (to) }));
    }
    kit->forget();
}

TEST (ViewContainer, WithoutListenerItSendsNoReportsAndBehavesTheSame)
{
    Journal journal;
    auto* container = new ViewContainer (CRect (10, 20, 110, 120), nullptr);
    container->addView (new Child (CRect (0, 0, 100, 100), journal));
    container->setDragArea (CRect (0, 0, 50, 10));
    container->setDragAreaEnabled (true);
    // (15,25) is local (5,5), inside the drag area, so all three events are handled and the child
    // sees nothing.
    EXPECT_EQ (gesture (*container, CPoint (15, 25), CPoint (16, 26)), (Results { kMouseEventHandled, kMouseEventHandled, kMouseEventHandled }));
    EXPECT_TRUE (journal.empty());
    // (15,35) is local (5,15), below the drag area, so the press reaches the child.
    gesture (*container, CPoint (15, 35), CPoint (16, 36));
    ASSERT_FALSE (journal.empty());
    EXPECT_EQ (journal.front(), "child down 5,15");
    EXPECT_EQ (container->getBackgroundColor(), kTransparentCColor);
    container->forget();
}

TEST_F (ContainerFixture, ResizingMovesTheDragAreaAndTheMouseArea)
{
    // The new frame is 60 by 40 at (40,50). The drag area keeps its local (0, 0, 50, 10) and so
    // moves to (40, 50, 90, 60).
    container->setViewSize (CRect (40, 50, 100, 90));
    EXPECT_EQ (container->getDragArea(), CRect (40, 50, 90, 60));
    EXPECT_EQ (container->getMouseableArea(), CRect (40, 50, 100, 90));
}
