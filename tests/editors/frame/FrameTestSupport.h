#pragma once

#include "editors/frame/DefaultGUIWrapper.h"
#include "editors/frame/SettingsClipboard.h"
#include "engine/GUIWrapperParameterBinder.h"
#include "engine/VeltoApplicationCore.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "support/BundleBitmaps.h"
#include "support/EmptyDocuments.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// After gtest in every user: Xlib's macros would change its code.
#include "editors/framework/EditorTestSupport.h"

namespace frametest
{
using ::EmptyDocuments;

/** One plug-in instance's core and frame, as the product builds them, with an empty clipboard. */
struct Instance
{
    explicit Instance (AudioApplicationHostHandler* host = nullptr)
    {
        if (host != nullptr)
            core->setHostHandler (host);
        editor->setZoomEnabled (true);
    }
    ~Instance()         { editor.reset(); }

    std::unique_ptr<VeltoApplicationCore> core = std::make_unique<VeltoApplicationCore>();
    GUIWrapperParameterBinder binder;
    std::unique_ptr<DefaultGUIWrapper> editor = std::make_unique<DefaultGUIWrapper> (core.get(), &binder, 888, 439, 1);
};

/** A window to open the frame in, the bundle's bitmaps, a run loop whose timers the test fires,
    and one instance. */
struct FrameFixture : ::testing::Test
{
    FrameFixture()      { SettingsClipboard::clear(); }
    ~FrameFixture() override { SettingsClipboard::clear(); }

    void open (Instance& target) const      { ASSERT_TRUE (target.editor->open (host.parent())); }
    VSTGUI::CFrame* frame() const           { return plugIn.editor->getFrame(); }
    DefaultGUIWrapper& editor() const       { return *plugIn.editor; }
    AudioApplicationCore& core() const      { return *plugIn.core; }

    /** A press and release of a command button as a kick button reports them. */
    void press (int tag) const
    {
        editor().valueChangedForTag (tag, 1.0f);
        editor().valueChangedForTag (tag, 0.0f);
    }

    std::vector<std::string> presetEntries() const
    {
        std::vector<std::string> entries;
        auto* menu = findView<VSTGUI::COptionMenu> (frame(), DefaultGUIWrapper::presetMenuCommand);
        for (int i = 0; menu != nullptr && i < menu->getNbEntries(); ++i)
            entries.push_back (menu->getEntry (i)->title);
        return entries;
    }

    /** The first view of type T with the tag, anywhere in the tree (modal views included). */
    template <typename T>
    static T* findView (VSTGUI::CViewContainer* container, int tag)
    {
        for (int i = 0; i < container->getNbViews(); ++i)
        {
            VSTGUI::CView* view = container->getView (i);
            if (auto* control = dynamic_cast<T*> (view); control != nullptr && control->getTag() == tag)
                return control;
            if (auto* inner = dynamic_cast<VSTGUI::CViewContainer*> (view))
                if (T* found = findView<T> (inner, tag))
                    return found;
        }
        return nullptr;
    }

    /** The texts of the labels of a view, in order (a dialog's title and message lines). */
    static std::vector<std::string> labelTexts (VSTGUI::CView* view)
    {
        std::vector<std::string> texts;
        auto* container = dynamic_cast<VSTGUI::CViewContainer*> (view);
        for (int i = 0; container != nullptr && i < container->getNbViews(); ++i)
            if (auto* label = dynamic_cast<VSTGUI::CTextLabel*> (container->getView (i));
                label != nullptr && dynamic_cast<VSTGUI::CTextEdit*> (label) == nullptr)
                texts.push_back (label->getText());
        return texts;
    }

    EmptyDocuments documents;
    BundleBitmaps bitmaps;
    TestRunLoop runLoop;
    editors::HostWindow host;
    Instance plugIn;
};
} // namespace frametest
