/*
 * Builds the product on a factory of its own whose processor carries PhaseEditor, a one-switch
 * editor, and reaches it through the VST2 entry to test the editor as a VST2 host on X11 would.
 * The tests cover its rectangle, the child window it maps into the host's window and whether that
 * window shows the editor's offscreen rendering. They also check that host idle drives the
 * editor's ticks until close, that a click becomes begin, automate and end edits the audio hears,
 * and which keys are used. createProcessor records the editor it makes in shownEditor, which tests
 * read. Each test skips without an X display.
 */
#include "adapters/vst2/Vst2Entry.h"
#include "adapters/vst2/Vst2Extensions.h"
#include "adapters/vst2/Vst2TestEffect.h"
#include "adapters/vst3/VST3PlugInWrapperFactory.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "editors/framework/AudioApplicationEditor.h"
#include "engine/PlugInProperties.h"
#include "engine/VeltoApplicationCore.h"
#include "framework/parameters/DirectParameterBinder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CTextEdit.h"
#include "support/BundleBitmaps.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// After gtest: Xlib's macros would change its code.
#include "support/HostWindow.h"

using namespace Steinberg;

namespace
{
constexpr int width = 890;
constexpr int height = 487;
// The same number serves as the switch's control tag and as the VST2 parameter index the tests set
// and expect in the reported edits.
constexpr int phaseIndex = 6;   // the first slot's phase switch
// Top-left corner of the switch in the frame; the click test presses two pixels inside it.
const VSTGUI::CPoint phaseButton { 20, 20 };

/** An editor of the plug-in's size on the product's core: one switch bound to the first slot's
    phase, and a count of the idle ticks that reach it. */
class PhaseEditor : public AudioApplicationEditor
{
public:
    explicit PhaseEditor (AudioApplicationCore* core)
        : AudioApplicationEditor (core, core->getParameterCount(), &DirectParameterBinder::getInstance(), 0)
    {
        setBounds (0, 0, width, height);
    }

    void createContents (VSTGUI::CFrame* target) override
    {
        target->setBackgroundColor (VSTGUI::CColor (40, 44, 52, 255));
        // The switch's area is the bitmap's full width and half its height, so the picture holds
        // the two states one above the other.
        auto* picture = new VSTGUI::CBitmap ("PhaseButton.png");
        const VSTGUI::CRect area (phaseButton.x, phaseButton.y, phaseButton.x + picture->getWidth(),
                                  phaseButton.y + picture->getHeight() / 2);
        auto* button = new VSTGUI::COnOffButton (area, this, phaseIndex, picture);
        // Releases this function's reference once the button has been given the bitmap.
        picture->forget();
        target->addView (button);
        // Registers the button under phaseIndex so the editor's polling of the core can set its
        // value, which getControlValue reads in the idle test.
        setControl (phaseIndex, button);
    }

    void idle() override
    {
        // The count is static, shared by every PhaseEditor, so tests compare it with a value taken
        // earlier rather than with zero.
        ++idles;
        AudioApplicationEditor::idle();
    }

    static inline int idles = 0;
};

// Points at the editor of the most recently created processor; later instances, such as those in
// the click test, replace it.
PhaseEditor* shownEditor = nullptr;

FUnknown* createProcessor (void*)
{
    // The editor gets the core's raw pointer before ownership of both moves into the
    // AudioApplication.
    auto core = std::make_unique<VeltoApplicationCore>();
    auto editor = std::make_unique<PhaseEditor> (core.get());
    shownEditor = editor.get();
    auto application = std::make_unique<AudioApplication> (std::move (core), std::move (editor));
    // Handed out as the IAudioProcessor base so the FUnknown returned is the one reached through
    // that interface.
    return static_cast<Vst::IAudioProcessor*> (new VST3PlugInWrapper::Processor (std::move (application), getPlugInUniqueID()));
}

void registerClasses (CPluginFactory& factory)
{
    const PlugInProperties& properties = PlugInProperties::getInstance();
    // Both classes are keyed by getPlugInUniqueID, the same value the entry uses to find the
    // processor class.
    factory.registerClass (VST3PlugInWrapper::Factory::makeProcessorClass (properties, getPlugInUniqueID()), createProcessor);
    factory.registerClass (VST3PlugInWrapper::Factory::makeControllerClass (properties, getPlugInUniqueID()),
                           VST3PlugInWrapper::Factory::createControllerInstance);
}

IPluginFactory* editorFactory()
{
    // Static so the factory info is built once and outlives every call; registerClasses is what
    // registers the two classes.
    static const PFactoryInfo info = VST3PlugInWrapper::Factory::makeFactoryInfo (PlugInProperties::getInstance());
    return CPluginFactory::getOrCreate (info, registerClasses);
}

/** The product with the test editor, as a VST2 host reaches it. */
AEffect* entry (audioMasterCallback host)
{
    // Finds the processor class by the product's ID and also passes the wrapper's reserved
    // parameter ID.
    return vst2PluginMain (host, editorFactory, VST3PlugInWrapper::processorClassId (getPlugInUniqueID()),
                           getPlugInUniqueID(), VST3PlugInWrapper::reservedParameterId);
}

/** The host's editor idle, every few milliseconds for a while, until done says so. */
bool idleUntil (Vst2TestEffect& plugin, int milliseconds, const std::function<bool()>& done = [] { return false; })
{
    // done is checked after every idle and once more past the deadline, so a condition met during
    // the last sleep still counts; with the default done it idles the whole time and returns
    // false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        plugin.call (effEditIdle);
        if (done())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return done();
}

struct Vst2Editor : ::testing::Test
{
    void SetUp() override
    {
        // Members are built before SetUp, so host and plugin already exist here; without a display
        // the test stops before any check.
        if (host.display == nullptr)
            GTEST_SKIP() << "no X server: the test script starts one";
        ASSERT_NE (plugin.effect, nullptr);
        // effFlagsHasEditor must be set for the editor opcodes the tests send to mean anything.
        ASSERT_NE (plugin.effect->flags & effFlagsHasEditor, 0);
    }

    /** Opens the editor in the host's window; its one child window, or 0. */
    Window open()
    {
        // The parent window's X id goes in as the pointer argument; any result other than 1 counts
        // as a failed open.
        if (plugin.call (effEditOpen, 0, host.parent()) != 1)
            return 0;
        XSync (host.display, False);
        const std::vector<Window> children = host.children();
        // Zero covers both no child and more than one, so a stray extra window also fails the
        // open.
        return children.size() == 1 ? children[0] : 0;
    }

    BundleBitmaps bitmaps;
    HostWindow host { width, height };
    Vst2TestEffect plugin { entry };
};
}

TEST_F (Vst2Editor, RectangleIsThePluginsSize)
{
    ERect* rect = nullptr;
    ASSERT_EQ (plugin.call (effEditGetRect, 0, &rect), 1);
    ASSERT_NE (rect, nullptr);
    EXPECT_EQ (rect->left, 0);
    EXPECT_EQ (rect->top, 0);
    EXPECT_EQ (rect->right, width);
    EXPECT_EQ (rect->bottom, height);
}

TEST_F (Vst2Editor, OpensAMappedChildThatShowsTheEditorsRendering)
{
    const Window child = open();
    ASSERT_NE (child, 0u);
    XWindowAttributes attributes {};
    ASSERT_NE (XGetWindowAttributes (host.display, child, &attributes), 0);
    EXPECT_EQ (attributes.map_state, IsViewable);
    EXPECT_EQ (attributes.width, width);
    EXPECT_EQ (attributes.height, height);

    // The expected image is the editor's frame drawn offscreen; the window is grabbed after each
    // idle until it matches or three seconds pass.
    auto expected = renderOffscreen (shownEditor->getFrame());
    ImageComparison comparison;
    idleUntil (plugin, 3000, [&] {
        cairo_surface_t* shown = windowImage (host.display, child, width, height);
        comparison = compareImages (shown, expected->getSurface(), "vst2-editor");
        cairo_surface_destroy (shown);
        return comparison.matches;
    });
    EXPECT_TRUE (comparison.matches) << comparison.message;
}

TEST_F (Vst2Editor, HostIdleDrivesTheEditorsTimerUntilClosed)
{
    ASSERT_NE (open(), 0u);
    const int before = PhaseEditor::idles;
    // Waiting for two ticks past the count taken after opening shows idle keeps reaching the
    // editor, not just once at open.
    EXPECT_TRUE (idleUntil (plugin, 1000, [&] { return PhaseEditor::idles >= before + 2; }));

    // A tick polls the core: the host's value reaches the switch.
    plugin.effect->setParameter (plugin.effect, phaseIndex, 1.0f);
    // Only host idle runs here, so the switch reaching 1 shows a tick carried the host's value
    // into the control.
    EXPECT_TRUE (idleUntil (plugin, 1000, [&] { return shownEditor->getControlValue (phaseIndex) == 1.0f; }));

    plugin.call (effEditClose);
    XSync (host.display, False);
    EXPECT_TRUE (host.children().empty());
    const int closed = PhaseEditor::idles;
    idleUntil (plugin, 200);
    EXPECT_EQ (PhaseEditor::idles, closed) << "no timer is left with the host";

    // Open again: a closed editor left nothing that stands in the way.
    ASSERT_NE (open(), 0u);
    EXPECT_TRUE (idleUntil (plugin, 1000, [&] { return PhaseEditor::idles > closed; }));
    plugin.call (effEditClose);
}

TEST_F (Vst2Editor, AnEditInTheEditorReachesTheHostAndTheAudio)
{
    const Window child = open();
    ASSERT_NE (child, 0u);
    idleUntil (plugin, 100);
    // Drops the edits reported while opening and idling, so only the click's edits are compared.
    Vst2TestEffect::takeEdits();

    XEvent click {};
    click.xbutton.type = ButtonPress;
    click.xbutton.display = host.display;
    click.xbutton.window = child;
    click.xbutton.button = Button1;
    // Coordinates are in the child window, two pixels inside the switch's corner.
    click.xbutton.x = int (phaseButton.x) + 2;
    click.xbutton.y = int (phaseButton.y) + 2;
    // The press goes straight to the child with ButtonPressMask; no release is sent.
    XSendEvent (host.display, child, False, ButtonPressMask, &click);
    XFlush (host.display);
    const std::vector<Vst2TestEffect::Edit> expected { { audioMasterBeginEdit, phaseIndex, 0.0f },
                                                       { audioMasterAutomate, phaseIndex, 1.0f },
                                                       { audioMasterEndEdit, phaseIndex, 0.0f } };
    std::vector<Vst2TestEffect::Edit> edits;
    // Edits may arrive over several takes, so they are gathered until at least three are in; any
    // extra fails the equality check.
    idleUntil (plugin, 2000, [&] {
        for (const auto& edit : Vst2TestEffect::takeEdits())
            edits.push_back (edit);
        return edits.size() >= expected.size();
    });
    EXPECT_EQ (edits, expected);
    idleUntil (plugin, 300);
    plugin.call (effEditClose);

    // The same value from the host instead, and no change at all: the edit is heard as the host's.
    plugin.process();
    // A fresh instance with the value set by the host, and one with nothing set, each process one
    // block. The clicked instance's block must match the first and differ from the second.
    Vst2TestEffect fromHost (entry);
    fromHost.effect->setParameter (fromHost.effect, phaseIndex, 1.0f);
    fromHost.process();
    Vst2TestEffect unchanged (entry);
    unchanged.process();
    EXPECT_EQ (plugin.outLeft, fromHost.outLeft);
    EXPECT_EQ (plugin.outRight, fromHost.outRight);
    EXPECT_NE (plugin.outLeft, unchanged.outLeft);
}

TEST_F (Vst2Editor, KeysTheHostHandsOnReachATypingFieldAndTheRestStayTheHosts)
{
    // VST2's virtual keys and modifiers.
    constexpr VstIntPtr space = 7, escape = 6;
    // Through call's argument order (value, ptr, opt, index), the virtual key goes in value, the
    // modifier in opt and the character in index.
    constexpr float shift = 1;
    ASSERT_NE (open(), 0u);
    VSTGUI::CFrame* frame = shownEditor->getFrame();
    auto* field = new VSTGUI::CTextEdit (VSTGUI::CRect (100, 20, 300, 40), nullptr, 5, "Cab");
    frame->addView (field);
    // With no typing field focused, the space is not used: 0 leaves it to the host.
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyDown, space, nullptr, 0, ' '), 0);

    frame->setFocusView (field);
    // Key down returns 1 when the focused field takes the key; key up returns 0 even while typing.
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyDown, 0, nullptr, shift, 'X'), 1);
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyUp, 0, nullptr, shift, 'X'), 0);
    EXPECT_EQ (field->getText(), "CabX");
    // Escape is used and gives back the text the field had before typing, so the X is gone.
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyDown, escape), 1);
    EXPECT_EQ (field->getText(), "Cab");
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyDown, space, nullptr, 0, ' '), 0);
    plugin.call (effEditClose);
    // With the editor closed there is nothing to take keys, so they return 0.
    EXPECT_EQ (plugin.call (Vst2Extensions::effEditKeyDown, 0, nullptr, 0, 'a'), 0);
}
