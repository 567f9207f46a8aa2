// Renders the plug-in's whole editor with its demo state (frame and panel, both slots with an
// impulse response) into a PNG file, as its window shows it, and optionally writes the plug-in
// state that shows it:
//
//     velto-editor-render <output.png> [<state file>]
//
// The two short demo responses are written next to the PNG, and so are two more pictures: a text
// field with a selection (velto-text-field.png) and the kit's own file dialog
// (velto-file-dialog.png). The editor is opened on a window of the X server in DISPLAY (the kit
// builds an editor's views only when its frame opens) and drawn offscreen from there.
#include "dsp/audiofile/ChunkFile.h"
#include "dsp/audiofile/WavWriter.h"
#include "editors/framework/GUIEditorMaster.h"
#include "engine/ApplicationFactory.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/CControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace
{
/** Takes registrations and never runs them: the picture is drawn straight after opening. */
class IdleRunLoop : public VSTGUI::IRunLoop
{
public:
    bool registerEventHandler (int, IEventHandler*) override { return true; }
    bool unregisterEventHandler (IEventHandler*) override { return true; }
    bool registerTimer (VSTGUI::uint32, ITimerHandler*) override { return true; }
    bool unregisterTimer (ITimerHandler*) override { return true; }
};

/** A decaying noise burst, as a cabinet's response roughly is; mono, 16 bits, 44.1 kHz. */
bool writeDemoResponse (const std::string& path, unsigned seed, double decayMilliseconds)
{
    constexpr int rate = 44100;
    constexpr int frames = 4096;
    std::minstd_rand generator (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> samples (frames);
    for (int i = 0; i < frames; ++i)
        samples[size_t (i)] = 0.9f * noise (generator) * float (std::exp (-1000.0 * i / (rate * decayMilliseconds)));
    samples[0] = 0.95f;

    WavWriter::Layout layout;
    layout.frames = frames;
    layout.channels = 1;
    layout.sampleRate = rate;
    layout.bytesPerSample = 2;
    ChunkFile file (path.c_str(), "wb");
    return file.isOpen() && WavWriter::writeHeader (file, layout)
        && WavWriter::writeSamples (file, samples.data(), layout, 1.0) == frames && file.close();
}

bool writeState (AudioApplicationCore& core, const std::string& path)
{
    AudioApplicationCore::ByteBlock block (0);
    core.getState (block, false);
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The plug-in's stream: the bypass byte, then the state text.
    const bool written = std::fputc ('0', file) != EOF && std::fwrite (block.data, 1, size_t (block.capacity), file) == size_t (block.capacity);
    return std::fclose (file) == 0 && written;
}

/** The core takes its own state back, so that it shows what a host restoring that state shows. */
bool reloadState (AudioApplicationCore& core)
{
    AudioApplicationCore::ByteBlock block (0);
    core.getState (block, false);
    return core.setState (block, false).success;
}

bool writePicture (VSTGUI::CFrame* frame, const std::string& path)
{
    const VSTGUI::CRect size = frame->getViewSize();
    std::unique_ptr<VSTGUI::COffscreenContext> image (VSTGUI::COffscreenContext::create (VSTGUI::CPoint (size.getWidth(), size.getHeight())));
    frame->platformDrawRect (image.get(), size);
    return image->writePNG (path);
}

VSTGUI::CControl* findControl (VSTGUI::CViewContainer* container, VSTGUI::int32 tag)
{
    for (VSTGUI::int32 i = 0; i < container->getNbViews(); ++i)
    {
        VSTGUI::CView* view = container->getView (i);
        if (auto* control = dynamic_cast<VSTGUI::CControl*> (view); control != nullptr && control->getTag() == tag)
            return control;
        if (auto* inner = dynamic_cast<VSTGUI::CViewContainer*> (view))
            if (VSTGUI::CControl* found = findControl (inner, tag))
                return found;
    }
    return nullptr;
}

// A press and release of the left button at the middle of the control with the tag.
bool clickControl (VSTGUI::CFrame* frame, VSTGUI::int32 tag)
{
    VSTGUI::CControl* control = findControl (frame, tag);
    if (control == nullptr)
        return false;
    VSTGUI::CPoint where = control->getViewSize().getCenter();
    control->localToFrame (where);
    frame->platformOnMouseMoved (where, VSTGUI::CButtonState());
    frame->platformOnMouseDown (where, VSTGUI::kLButton);
    frame->platformOnMouseUp (where, VSTGUI::kLButton);
    return true;
}

void pressKey (VSTGUI::CFrame* frame, uint8_t virt, uint8_t modifier = 0)
{
    VSTGUI::VstKeyCode key { 0, virt, modifier };
    frame->platformOnKeyDown (key);
}

/** The rename dialog, its preset name's first word selected as a user would with the keys. */
bool writeTextFieldPicture (GUIEditorMaster* editor, const std::string& path)
{
    VSTGUI::CFrame* frame = editor->getFrame();
    constexpr VSTGUI::int32 presetMenu = 6002, renameButton = 6008;
    VSTGUI::CControl* menu = findControl (frame, presetMenu);
    if (menu == nullptr)
        return false;
    // "E" shows while the pointer is over the preset menu.
    VSTGUI::CPoint overMenu (menu->getViewSize().right - 8, menu->getViewSize().getCenter().y);
    menu->localToFrame (overMenu);
    frame->platformOnMouseMoved (overMenu, VSTGUI::CButtonState());
    editor->idle();
    if (! clickControl (frame, renameButton) || frame->getModalView() == nullptr)
        return false;
    pressKey (frame, VSTGUI::VKEY_HOME);
    pressKey (frame, VSTGUI::VKEY_RIGHT, VSTGUI::MODIFIER_CONTROL | VSTGUI::MODIFIER_SHIFT);
    const bool written = writePicture (frame, path);
    pressKey (frame, VSTGUI::VKEY_ESCAPE);
    return written && frame->getModalView() == nullptr;
}

/** The kit's own file dialog, as the first slot's folder button opens it where no dialog program is found. */
bool writeFileDialogPicture (GUIEditorMaster* editor, const std::string& path)
{
    VSTGUI::CFrame* frame = editor->getFrame();
    constexpr VSTGUI::int32 firstFolderButton = 2000;
    const char* searchPath = std::getenv ("PATH");
    const std::string savedPath = searchPath != nullptr ? searchPath : "";
    setenv ("PATH", "", 1);
    const bool opened = clickControl (frame, firstFolderButton) && frame->getModalView() != nullptr;
    setenv ("PATH", savedPath.c_str(), 1);
    if (! opened)
        return false;
    pressKey (frame, VSTGUI::VKEY_END);
    const bool written = writePicture (frame, path);
    pressKey (frame, VSTGUI::VKEY_ESCAPE);
    return written && frame->getModalView() == nullptr;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "velto-editor-render: %s\n", message.c_str());
    return 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: velto-editor-render <output.png> [<state file>]\n");
        return 64;
    }
    const std::filesystem::path output = std::filesystem::absolute (argv[1]);
    const std::filesystem::path folder = output.parent_path() / "velto-editor-responses";
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    const std::string responses[2] = { (folder / "Demo Cabinet A.wav").string(), (folder / "Demo Cabinet B.wav").string() };
    if (! writeDemoResponse (responses[0], 1, 12.0) || ! writeDemoResponse (responses[1], 2, 30.0))
        return fail ("cannot write the demo responses in " + folder.string());

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X server (DISPLAY)");
    VSTGUI::CBitmap::setResourceFolder (VELTO_BITMAP_FOLDER);
    int status = 0;
    {
        std::unique_ptr<AudioApplication> application (createApplication());
        GUIEditorMaster* editor = application != nullptr ? application->getEditor() : nullptr;
        if (editor == nullptr)
            status = fail ("the application has no editor");
        AudioApplicationCore* core = status == 0 ? application->getCore() : nullptr;
        for (int slot = 0; slot < 2 && status == 0; ++slot)
        {
            const Result loaded = core->setMetadata (slot == 0 ? "IRPath0" : "IRPath1", Variant (String (responses[slot].c_str())), true);
            if (! loaded.success)
                status = fail ("slot " + std::to_string (slot + 1) + " refuses " + responses[slot] + ": " + loaded.message.toStdString());
        }
        if (status == 0 && argc == 3 && ! writeState (*core, argv[2]))
            status = fail (std::string ("cannot write the state file ") + argv[2]);
        if (status == 0 && ! reloadState (*core))
            status = fail ("the core refuses its own state");
        if (status == 0)
        {
            const int width = int (editor->getWidth()), height = int (editor->getHeight());
            const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, unsigned (width),
                                                       unsigned (height), 0, 0, 0);
            XSync (display, False);
            IdleRunLoop runLoop;
            VSTGUI::IRunLoop::setCurrent (&runLoop);
            if (! editor->open (reinterpret_cast<void*> (uintptr_t (parent))))
                status = fail ("the editor does not open");
            else
            {
                // As a window shows it after its first timer tick.
                editor->idle();
                if (! writePicture (editor->getFrame(), output.string()))
                    status = fail ("cannot write " + output.string());
                const std::string fieldPicture = (output.parent_path() / "velto-text-field.png").string();
                if (status == 0 && ! writeTextFieldPicture (editor, fieldPicture))
                    status = fail ("cannot draw the rename dialog into " + fieldPicture);
                const std::string dialogPicture = (output.parent_path() / "velto-file-dialog.png").string();
                if (status == 0 && ! writeFileDialogPicture (editor, dialogPicture))
                    status = fail ("cannot draw the file dialog into " + dialogPicture);
                editor->close();
            }
            VSTGUI::IRunLoop::setCurrent (nullptr);
            XDestroyWindow (display, parent);
        }
    }
    XCloseDisplay (display);
    return status;
}
