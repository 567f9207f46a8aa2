#include "WrapperInstanceSupport.h"

#include "adapters/vst3/VST3PlugInWrapperEditor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <vector>

// After gtest: Xlib's macros would change its code.
#include <X11/Xlib.h>

using namespace Steinberg;

namespace
{
/** What happened to a master, kept outside it: the processor deletes the master. */
struct MasterLog
{
    // One for each onIdle the master gets.
    int idles = 0;
    // One for each onClose; stays readable after the processor has deleted the master.
    int closes = 0;
    // One for each createContents, which happens once per open that goes through.
    int contents = 0;
};

/** A master of a size that is not whole, with one control. */
class TestMaster : public GUIEditorMaster
{
public:
    explicit TestMaster (MasterLog& target) : GUIEditorMaster (1, nullptr, 0), log (target)
    {
        // With these bounds the view reports 890 by 487: the fraction is dropped, not rounded,
        // since 890.7 would round to 891.
        setBounds (0, 0, 890.7, 487.2);
    }

    void createContents (VSTGUI::CFrame* target) override
    {
        ++log.contents;
        // Tag 0 is also the index given to setControl, so the control is bound to the master's
        // only slot.
        auto* control = new VSTGUI::CControl (VSTGUI::CRect (0, 0, 50, 50), this, 0);
        target->addView (control);
        setControl (0, control);
    }

protected:
    void onIdle() override { ++log.idles; }
    void onClose() override { ++log.closes; }

private:
    MasterLog& log;
};

/** The host's plug frame and run loop: records registrations, fires timers and serves ready
    descriptors when the test says so. */
class TestPlugFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    // With offersRunLoop false, queryInterface refuses IRunLoop, which lets a test attach to a
    // frame with no run loop.
    explicit TestPlugFrame (bool offersRunLoop = true) : withRunLoop (offersRunLoop) {}
    virtual ~TestPlugFrame() = default;

    // Every resize request is refused; the view's size is fixed anyway.
    tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultFalse; }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Each registration takes a reference that drop gives back, so a handlerCount of 0 also
        // means every reference taken has been released.
        handler->addRef();
        events.push_back ({ handler, fd });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        return drop (events, handler);
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        handler->addRef();
        timers.push_back ({ handler, milliseconds });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        return drop (timers, handler);
    }

    /** Fires the timers of the given period once; how many fired. */
    int fire (Linux::TimerInterval period)
    {
        int fired = 0;
        // Walks a copy and checks each handler is still registered, because onTimer may unregister
        // itself or another handler during the walk; a handler dropped earlier in the walk is
        // skipped.
        for (const auto& timer : std::vector<Timer> (timers))
            if (timer.period == period && registered (timers, timer.handler))
            {
                timer.handler->onTimer();
                ++fired;
            }
        return fired;
    }

    /** Serves every descriptor that gets ready within the time. */
    void serve (int milliseconds)
    {
        // Every registered descriptor is polled for input; with none registered, poll only waits
        // out the time.
        std::vector<pollfd> fds;
        for (const auto& event : events)
            fds.push_back ({ event.fd, POLLIN, 0 });
        // Nothing is served on timeout or error. Once any descriptor is ready, each registered
        // handler is called with its own descriptor, whichever one was ready.
        if (poll (fds.data(), fds.size(), milliseconds) <= 0)
            return;
        // A copy again, so a handler may unregister during onFDIsSet.
        for (const auto& event : std::vector<Event> (events))
            if (registered (events, event.handler))
                event.handler->onFDIsSet (event.fd);
    }

    // Both kinds together; tests use 0 to show an editor left nothing on the host's loop.
    int handlerCount() const { return int (events.size() + timers.size()); }
    int eventHandlerCount() const { return int (events.size()); }
    int timerCount (Linux::TimerInterval period) const
    {
        return int (std::count_if (timers.begin(), timers.end(), [&] (const Timer& timer) { return timer.period == period; }));
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        // FUnknown and IPlugFrame both answer with the IPlugFrame base, and IRunLoop only when
        // withRunLoop is set. Any other id clears obj and returns kNoInterface.
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE (interfaceId, obj, IPlugFrame::iid, IPlugFrame)
        if (withRunLoop)
            QUERY_INTERFACE (interfaceId, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
        *obj = nullptr;
        return kNoInterface;
    }
    // Counts are fixed at 1 because the test owns the frame; only the handlers' references are
    // counted.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct Event
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval period;
    };

    bool withRunLoop;
    std::vector<Event> events;
    std::vector<Timer> timers;

    template <typename Entries, typename Handler>
    static bool registered (const Entries& entries, Handler* handler)
    {
        return std::any_of (entries.begin(), entries.end(), [&] (const auto& entry) { return entry.handler == handler; });
    }

    template <typename Entries, typename Handler>
    static tresult drop (Entries& entries, Handler* handler)
    {
        // Removes the first entry for the handler and releases the reference its registration
        // took; an unknown handler gives kResultFalse and releases nothing.
        const auto found = std::find_if (entries.begin(), entries.end(), [&] (const auto& entry) { return entry.handler == handler; });
        if (found == entries.end())
            return kResultFalse;
        entries.erase (found);
        handler->release();
        return kResultOk;
    }
};

/** The host's top-level window, on a display connection of its own. */
struct ParentWindow
{
    ParentWindow()
    {
        // Stays null without an X server; the fixture then skips and the destructor does nothing.
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // 890 by 487, the master's whole size, on the default screen's root.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 890, 487, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~ParentWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

    // The window id cast to the pointer that attached takes for X11 embedding.
    void* parent() const { return reinterpret_cast<void*> (uintptr_t (window)); }

    /** Children of the parent window that are mapped. */
    int mappedChildren() const
    {
        // Syncs this connection before reading the tree so its own requests are done.
        XSync (display, False);
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int mapped = 0;
        // A failed query counts as no children.
        if (XQueryTree (display, window, &root, &up, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            // Children that are created but not viewable, or whose attributes cannot be read, are
            // not counted.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++mapped;
        }
        if (children != nullptr)
            XFree (children);
        return mapped;
    }

    Display* display = nullptr;
    Window window = 0;
};

/** A connected instance whose application has a TestMaster, and a view of its controller. */
struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        if (parentWindow.display == nullptr)
            GTEST_SKIP() << "no X server";
        instance = std::make_unique<wrapper::Instance> (2, 2, std::make_unique<TestMaster> (log));
        // createView only answers once connected, as the first test shows with an unconnected
        // instance.
        instance->connect();
        view = instance->controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
    }

    void TearDown() override
    {
        // A test may already have released the view and set it to null.
        if (view != nullptr)
            view->release();
        // The view is released before the instance, so the view lets go of its master before the
        // processor deletes it.
        instance.reset();
    }

    // Reached through the processor each time, so it cannot be called after a test has released
    // the processor.
    GUIEditorMaster* master() const { return instance->processor->getApplication().getEditor(); }

    ParentWindow parentWindow;
    MasterLog log;
    std::unique_ptr<wrapper::Instance> instance;
    IPlugView* view = nullptr;
    // Declared last, so it is the first member destroyed, after TearDown has already released the
    // view and the instance.
    TestPlugFrame plugFrame;
};
}

TEST_F (EditorFixture, OnlyTheEditorViewIsMadeAndOnlyForAConnectedApplication)
{
    // Only kEditor gets a view; any other name or null gets none.
    EXPECT_EQ (instance->controller->createView ("other"), nullptr);
    EXPECT_EQ (instance->controller->createView (nullptr), nullptr);

    wrapper::Instance unconnected (2, 2, std::make_unique<TestMaster> (log));
    EXPECT_EQ (unconnected.controller->createView (Vst::ViewType::kEditor), nullptr);

    // A default-built instance, connected too, gets no editor view.
    wrapper::Instance withoutEditor;
    withoutEditor.connect();
    EXPECT_EQ (withoutEditor.controller->createView (Vst::ViewType::kEditor), nullptr);
}

TEST_F (EditorFixture, OnlyX11WindowIdsAndTheMastersWholeSize)
{
    const struct
    {
        FIDString type;
        tresult expected;
    } types[] = { { kPlatformTypeX11EmbedWindowID, kResultTrue },
                  { kPlatformTypeNSView, kResultFalse },
                  { kPlatformTypeHIView, kResultFalse },
                  { kPlatformTypeHWND, kResultFalse },
                  { nullptr, kResultFalse } };
    for (const auto& type : types)
        EXPECT_EQ (view->isPlatformTypeSupported (type.type), type.expected) << (type.type != nullptr ? type.type : "null");

    ViewRect size;
    EXPECT_EQ (view->getSize (&size), kResultTrue);
    EXPECT_EQ (size.left, 0);
    EXPECT_EQ (size.top, 0);
    EXPECT_EQ (size.getWidth(), 890);
    EXPECT_EQ (size.getHeight(), 487);

    ViewRect same (0, 0, 890, 487), larger (0, 0, 900, 487);
    // onSize accepts only the current size. checkSizeConstraint refuses a larger one and sets it
    // back to 890 wide, and the reported size stays 890.
    EXPECT_EQ (view->onSize (&same), kResultTrue);
    EXPECT_EQ (view->onSize (&larger), kResultFalse);
    EXPECT_EQ (view->checkSizeConstraint (&larger), kResultFalse);
    EXPECT_EQ (larger.getWidth(), 890);
    EXPECT_EQ (view->canResize(), kResultFalse);
    view->getSize (&size);
    EXPECT_EQ (size.getWidth(), 890);
}

TEST_F (EditorFixture, RefusedAttachesLeaveNothingOpen)
{
    // A null parent is an invalid argument; the other refusals below return kResultFalse.
    EXPECT_EQ (view->attached (nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    // No plug frame, and a plug frame without a run loop.
    EXPECT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    TestPlugFrame withoutRunLoop (false);
    view->setFrame (&withoutRunLoop);
    EXPECT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    view->setFrame (&plugFrame);
    EXPECT_EQ (view->attached (parentWindow.parent(), kPlatformTypeNSView), kResultFalse);
    EXPECT_EQ (view->attached (parentWindow.parent(), nullptr), kResultFalse);
    // A window id that is no window.
    EXPECT_EQ (view->attached (reinterpret_cast<void*> (uintptr_t (0x7ffffff0)), kPlatformTypeX11EmbedWindowID), kResultFalse);

    // After every refusal the master was never opened: no frame, no createContents, no handlers on
    // the loop and no window in the parent, so removed has nothing to take down.
    EXPECT_FALSE (master()->isOpen());
    EXPECT_EQ (master()->getFrame(), nullptr);
    EXPECT_EQ (log.contents, 0);
    EXPECT_EQ (plugFrame.handlerCount(), 0);
    EXPECT_EQ (parentWindow.mappedChildren(), 0);
    EXPECT_EQ (view->removed(), kResultFalse);
}

TEST_F (EditorFixture, AttachedViewRunsOnTheHostsLoopAndRemovedLeavesNothing)
{
    view->setFrame (&plugFrame);
    ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE (master()->isOpen());
    // The controller's view is the wrapper's Editor, so its frame can be compared with the
    // master's.
    auto* editor = static_cast<VST3PlugInWrapper::Editor*> (view);
    EXPECT_EQ (editor->getFrame(), master()->getFrame());
    EXPECT_NE (editor->getFrame(), nullptr);
    EXPECT_EQ (parentWindow.mappedChildren(), 1);
    // One timer at the editor's idle period and at least one descriptor handler, which serve
    // drives.
    EXPECT_EQ (plugFrame.timerCount (VST3PlugInWrapper::Editor::idlePeriod), 1);
    EXPECT_GE (plugFrame.eventHandlerCount(), 1);

    // A second attach is refused and changes nothing.
    EXPECT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    // Still 1: the refused attach did not make the contents again.
    EXPECT_EQ (log.contents, 1);

    // Every 50 ms tick is one idle of the master; the window's events are served.
    plugFrame.fire (VST3PlugInWrapper::Editor::idlePeriod);
    plugFrame.fire (VST3PlugInWrapper::Editor::idlePeriod);
    // Two fires gave exactly two idles, so no other timer reached onIdle.
    EXPECT_EQ (log.idles, 2);
    // Serves whatever window events arrive within 100 ms.
    plugFrame.serve (100);

    // Begin and end edit by index do nothing, as the master's.
    EXPECT_FALSE (editor->beginEdit (0));
    EXPECT_FALSE (editor->endEdit (0));
    // A message other than the timer's goes to the master, which does not know it.
    EXPECT_EQ (editor->notify (nullptr, "some message"), VSTGUI::kMessageUnknown);

    // Removal closes the master, clears both frames, unregisters every handler and unmaps the
    // window.
    EXPECT_EQ (view->removed(), kResultOk);
    EXPECT_FALSE (master()->isOpen());
    EXPECT_EQ (master()->getFrame(), nullptr);
    EXPECT_EQ (editor->getFrame(), nullptr);
    EXPECT_EQ (log.closes, 1);
    EXPECT_EQ (plugFrame.handlerCount(), 0);
    EXPECT_EQ (parentWindow.mappedChildren(), 0);
    // A second removed has nothing left to close.
    EXPECT_EQ (view->removed(), kResultFalse);
}

TEST_F (EditorFixture, TwentyOpenAndCloseCyclesLeaveNothing)
{
    view->setFrame (&plugFrame);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk) << cycle;
        plugFrame.fire (VST3PlugInWrapper::Editor::idlePeriod);
        // A zero timeout serves only what is already ready.
        plugFrame.serve (0);
        ASSERT_EQ (view->removed(), kResultOk) << cycle;
        ASSERT_EQ (plugFrame.handlerCount(), 0) << cycle;
    }
    // Twenty cycles, each with one createContents and one idle from its single fire.
    EXPECT_EQ (log.contents, 20);
    EXPECT_EQ (log.idles, 20);
    EXPECT_EQ (parentWindow.mappedChildren(), 0);
}

TEST_F (EditorFixture, AMasterOpenInOneViewIsNotClosedByAnother)
{
    IPlugView* second = instance->controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (second, nullptr);
    TestPlugFrame secondFrame;
    second->setFrame (&secondFrame);
    view->setFrame (&plugFrame);
    ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The master is already open in the first view, so the second view's attach is refused and
    // registers nothing on its own frame.
    EXPECT_EQ (second->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    // Releasing the refused view leaves the first view's master open.
    second->release();
    EXPECT_TRUE (master()->isOpen());
    EXPECT_EQ (secondFrame.handlerCount(), 0);
    EXPECT_EQ (view->removed(), kResultOk);
}

TEST_F (EditorFixture, ReleasingTheProcessorFirstClosesTheEditorAndTheViewLetsGo)
{
    view->setFrame (&plugFrame);
    ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    auto* editor = static_cast<VST3PlugInWrapper::Editor*> (view);

    // The processor goes while the view is still attached.
    instance->processor->terminate();
    instance->processor->release();
    instance->processor = nullptr;

    // The window closed with the master, and its handlers went with it.
    EXPECT_EQ (log.closes, 1);
    EXPECT_EQ (parentWindow.mappedChildren(), 0);
    EXPECT_EQ (plugFrame.eventHandlerCount(), 0);
    // The view no longer holds a master.
    EXPECT_EQ (editor->getMaster(), nullptr);
    EXPECT_EQ (editor->getFrame(), nullptr);
    // With no master, the view no longer offers even X11.
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultFalse);

    // A new master may take the old one's address: the view still does not follow it.
    MasterLog otherLog;
    // A new instance with its own log, whose counts must stay 0 through the tick and removal
    // below.
    wrapper::Instance other (2, 2, std::make_unique<TestMaster> (otherLog));
    EXPECT_EQ (editor->getMaster(), nullptr);

    // The next tick finds the master gone and stops the view's timer; idle reaches no one.
    plugFrame.fire (VST3PlugInWrapper::Editor::idlePeriod);
    EXPECT_EQ (log.idles, 0);
    EXPECT_EQ (otherLog.idles, 0);
    EXPECT_EQ (plugFrame.handlerCount(), 0);
    // removed still returns kResultOk with the master gone, and closes nothing of the new
    // instance.
    EXPECT_EQ (view->removed(), kResultOk);
    EXPECT_EQ (plugFrame.handlerCount(), 0);
    EXPECT_EQ (otherLog.closes, 0);
}

TEST_F (EditorFixture, ReleasingTheAttachedViewClosesTheEditor)
{
    view->setFrame (&plugFrame);
    ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    // Releasing the view while it is attached closes the master and unregisters its handlers; the
    // null lets TearDown skip the view.
    view->release();
    view = nullptr;
    EXPECT_FALSE (master()->isOpen());
    EXPECT_EQ (plugFrame.handlerCount(), 0);
    EXPECT_EQ (parentWindow.mappedChildren(), 0);
}

TEST_F (EditorFixture, KeysTheHostHandsOnReachATypingFieldAndTheRestStayTheHosts)
{
    // The SDK's key codes and modifiers.
    constexpr int16 space = 7, backspace = 1, returnKey = 4, f1 = 40, shift = 1;
    view->setFrame (&plugFrame);
    ASSERT_EQ (view->attached (parentWindow.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    VSTGUI::CFrame* frame = master()->getFrame();
    auto* field = new VSTGUI::CTextEdit (VSTGUI::CRect (60, 0, 300, 20), nullptr, 5, "");
    frame->addView (field);

    // Nothing types: every key is the host's.
    EXPECT_EQ (view->onKeyDown (' ', space, 0), kResultFalse);
    EXPECT_EQ (view->onKeyDown ('a', 0, 0), kResultFalse);

    frame->setFocusView (field);
    // With focus in the field, characters and space are used; 'A' with shift is typed as given.
    EXPECT_EQ (view->onKeyDown ('c', 0, 0), kResultTrue);
    EXPECT_EQ (view->onKeyDown ('A', 0, shift), kResultTrue);
    EXPECT_EQ (view->onKeyDown (' ', space, 0), kResultTrue);
    // Backspace removes the space, so the text ends as "cA".
    EXPECT_EQ (view->onKeyDown (0, backspace, 0), kResultTrue);
    // F1 is not a typing key and stays the host's, and key up returns false even for a typed
    // character.
    EXPECT_EQ (view->onKeyDown (0, f1, 0), kResultFalse);
    EXPECT_EQ (view->onKeyUp ('c', 0, 0), kResultFalse);
    EXPECT_EQ (field->getText(), "cA");
    // Return ends the typing (used), and the keys are the host's again.
    EXPECT_EQ (view->onKeyDown (0, returnKey, 0), kResultTrue);
    EXPECT_EQ (frame->getFocusView(), nullptr);
    EXPECT_EQ (view->onKeyDown (' ', space, 0), kResultFalse);
    EXPECT_EQ (view->removed(), kResultOk);
    // After removal there is no frame to type into, so keys are the host's.
    EXPECT_EQ (view->onKeyDown ('a', 0, 0), kResultFalse);
}
