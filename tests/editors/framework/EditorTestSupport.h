/*
 * Shared test doubles for the editor tests: a journal type, an X11 host window used as the parent
 * for open, a recording slave and a recording master, and an identity binding helper. Each
 * overridden hook in RecordingSlave and RecordingMaster appends one formatted line to a journal,
 * and the tests compare those journals with expected lists, so the line text and the order of
 * calls both matter. Both classes make one CControl per tag with themselves as listener. The
 * master adds its controls to the frame and then opens its slaves in that frame. A slave adds its
 * controls to its own container.
 */
#pragma once

#include "editors/framework/AudioApplicationEditor.h"
#include "editors/framework/AudioProcessorEditor.h"
#include "editors/framework/ViewContainer.h"
#include "framework/core/RecordingCoreSupport.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CNewFileSelector.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// After gtest in every user: Xlib's macros would change its code.
#include <X11/Xlib.h>

namespace editors
{
using Journal = std::vector<std::string>;

// Formats numbers as the recording core does, so journal lines look like "0.25" or "48000".
inline std::string number (double value)    { return recording::number (value); }

/** The host's side: a top-level window on its own display connection, given as parent. */
struct HostWindow
{
    // Tries up to 50 times, 20 ms apart, so a busy server gets about a second; if every attempt
    // fails the window stays 0 and tests check display for null.
    HostWindow()
    {
        // A busy server may refuse a connection for a moment while many window tests start.
        for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt)
            if ((display = XOpenDisplay (nullptr)) == nullptr)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (display == nullptr)
            return;
        // A 300 by 200 window on the root, mapped and then synced so the server has processed it
        // before a frame uses it as parent.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    // The destructor closes the display connection, so a copy would close it twice.
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    // Hands the X window id to open as the platform parent handle.
    void* parent() const    { return reinterpret_cast<void*> (uintptr_t (window)); }

    Display* display = nullptr;
    Window window = 0;
};

/** A slave that writes its hooks into a journal and makes one control per tag. */
class RecordingSlave : public AudioProcessorEditor
{
public:
    RecordingSlave (GUIEditorMaster* master, int controlCount, ParameterBinder* binder, Journal& target)
        : AudioProcessorEditor (master, controlCount, binder, 0), journal (target) {}

    void createContents() override
    {
        for (int tag = 0; tag < getControlCount(); ++tag)
        {
            // Controls stack 10 pixels apart per tag inside the slave's container, with the slave
            // as listener so value changes go through its editor logic.
            auto* control = new VSTGUI::CControl (VSTGUI::CRect (0, 10.0 * tag, 10, 10.0 * tag + 10), this, tag);
            getContainer()->addView (control);
            setControl (tag, control);
        }
    }

    using AudioProcessorEditor::onMetadataValueSet;

protected:
    void onValueChanged (int tag, float value) override { journal.push_back ("slave changed " + std::to_string (tag) + " " + number (value)); }
    void afterValueChanged (int tag, float value) override { journal.push_back ("slave after " + std::to_string (tag) + " " + number (value)); }
    void onBeginEdit (int tag) override { journal.push_back ("slave begin " + std::to_string (tag)); }
    void onEndEdit (int tag) override { journal.push_back ("slave end " + std::to_string (tag)); }
    void onControlValueSet (int tag, float value) override { journal.push_back ("slave set " + std::to_string (tag) + " " + number (value)); }
    void onMetadataValueSet (const String& key, const Variant&) override { journal.push_back ("slave metadata " + key.toStdString()); }
    bool onEvent (Event event) override
    {
        journal.push_back ("slave event " + std::string (event.getName()) + " " + std::to_string (event.getType()));
        // Every event is reported as handled.
        return true;
    }
    void onSampleRateChanged (float rate) override { journal.push_back ("slave rate " + number (rate)); }
    void onBlockSizeChanged (int size) override { journal.push_back ("slave block " + std::to_string (size)); }
    void onLatencyChanged (int samples) override { journal.push_back ("slave latency " + std::to_string (samples)); }
    void onTailChanged (int samples) override { journal.push_back ("slave tail " + std::to_string (samples)); }
    void onRoutingModeChanged (int mode) override { journal.push_back ("slave routing " + std::to_string (mode)); }
    void onProcessingStateChanged (int state) override { journal.push_back ("slave state " + std::to_string (state)); }
    void onIdle() override { journal.push_back ("slave idle"); }

private:
    // Refers to a journal the caller owns, which must outlive the slave; tests pass either a local
    // journal or the master's.
    Journal& journal;
};

/** A master that writes its hooks into a journal, makes one control per tag and opens its
    slaves in the frame. */
class RecordingMaster : public AudioApplicationEditor
{
public:
    RecordingMaster (AudioApplicationCore* core, int controlCount, ParameterBinder* binder)
        : AudioApplicationEditor (core, controlCount, binder, 0)
    {
        // Bounds are x, y, width and height.
        setBounds (0, 0, 200, 100);
    }

    void createContents (VSTGUI::CFrame* target) override
    {
        // Lets tests count how many times the contents were created.
        journal.push_back ("create contents");
        for (int tag = 0; tag < getControlCount(); ++tag)
        {
            auto* control = new VSTGUI::CControl (VSTGUI::CRect (100, 10.0 * tag, 110, 10.0 * tag + 10), this, tag);
            target->addView (control);
            setControl (tag, control);
        }
        // Slaves open only after the master's own controls are in the frame.
        openSlaves (target);
    }

    Journal journal;

protected:
    void onValueChanging (int tag, float value) override { journal.push_back ("changing " + std::to_string (tag) + " " + number (value)); }
    void afterValueChanged (int tag, float value) override { journal.push_back ("after " + std::to_string (tag) + " " + number (value)); }
    void onBeginEdit (int tag) override { journal.push_back ("begin " + std::to_string (tag)); }
    void onEndEdit (int tag) override { journal.push_back ("end " + std::to_string (tag)); }
    void onControlValueSet (int tag, float value) override { journal.push_back ("set " + std::to_string (tag) + " " + number (value)); }
    void onMetadataValueSet (const String& key, const Variant&) override { journal.push_back ("metadata " + key.toStdString()); }
    void onSlaveValueChanged (GUIEditorSlave*, int tag, float value) override { journal.push_back ("slave value " + std::to_string (tag) + " " + number (value)); }
    void afterSlaveValueChanged (GUIEditorSlave*, int tag, float) override { journal.push_back ("after slave value " + std::to_string (tag)); }
    void onSlaveBeginEdit (GUIEditorSlave*, int tag) override { journal.push_back ("slave begin edit " + std::to_string (tag)); }
    void onSlaveEndEdit (GUIEditorSlave*, int tag) override { journal.push_back ("slave end edit " + std::to_string (tag)); }
    void onDispatchEvent (GUIEditorSlave*, Event event) override { journal.push_back ("dispatch " + std::string (event.getName())); }
    void onSlaveEvent (GUIEditorSlave*, Event event) override { journal.push_back ("slave posted " + std::string (event.getName())); }
    bool onEvent (Event event) override
    {
        journal.push_back ("event " + std::string (event.getName()) + " " + std::to_string (event.getType()));
        // When the event carries a file selector, the selector's reference count is recorded while
        // the event is being handled; AFileSelectorsEndGivesOneEventHoldingTheSelector expects 2.
        if (event.getData() != nullptr)
            if (auto* selector = event.getData()->getData<GUIEditor::FileSelectorPayload>())
                selectorReferences = selector->get()->getNbReference();
        return true;
    }
    void onSampleRateChanged (float rate) override { journal.push_back ("rate " + number (rate)); }
    void onBlockSizeChanged (int size) override { journal.push_back ("block " + std::to_string (size)); }
    void onLatencyChanged (int samples) override { journal.push_back ("latency " + std::to_string (samples)); }
    void onTailChanged (int samples) override { journal.push_back ("tail " + std::to_string (samples)); }
    void onRoutingModeChanged (int mode) override { journal.push_back ("routing " + std::to_string (mode)); }
    void onProcessingStateChanged (int state) override { journal.push_back ("state " + std::to_string (state)); }
    void onClose() override { journal.push_back ("close"); }

public:
    // Stays 0 unless an event with a file selector payload arrives.
    int selectorReferences = 0;
};

/** Binds tag i to core index i for the first count indices. */
inline void bindIdentity (ParameterBinder& binder, int count)
{
    // bind takes the index first and the tag second; here both are i.
    for (int i = 0; i < count; ++i)
        binder.bind (i, i);
}
} // namespace editors
