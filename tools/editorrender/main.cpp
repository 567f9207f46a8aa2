// Renders the plug-in's whole editor with its demo state (frame and panel, both slots with an
// impulse response) into PNG files, as its window shows it:
//
//     velto-editor-render <output.png> [<state file>]    the editor, and the plug-in state that shows it
//     velto-editor-render --pictures <folder>           every picture of the table below
//
// The short demo responses are written in folders next to the pictures. The editor is opened on
// a window of the X server in DISPLAY (the kit builds an editor's views only when its frame opens)
// and drawn offscreen from there.
#include "dsp/audiofile/ChunkFile.h"
#include "dsp/audiofile/WavWriter.h"
#include "editors/framework/GUIEditorMaster.h"
#include "engine/ApplicationFactory.h"
#include "foundation/files/SystemPaths.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"

#include <cmath>
#include <cstdint>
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
namespace fs = std::filesystem;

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
bool writeDemoResponse (const fs::path& path, unsigned seed, double decayMilliseconds)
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

/** An empty text, or what went wrong. */
std::string setResponse (AudioApplicationCore& core, int slot, const fs::path& file)
{
    const Result loaded = core.setMetadata (slot == 0 ? "IRPath0" : "IRPath1", Variant (SystemPaths::pathText (file.c_str())), true);
    return loaded.success ? "" : "slot " + std::to_string (slot + 1) + " refuses " + file.string() + ": " + loaded.message.toStdString();
}

/** What a picture's step works on: the instance's core, its open editor and the demo responses' folder. */
struct Scene
{
    AudioApplicationCore& core;
    GUIEditorMaster& editor;
    VSTGUI::CFrame& frame;
    fs::path responses;
};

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
bool clickControl (VSTGUI::CFrame& frame, VSTGUI::int32 tag)
{
    VSTGUI::CControl* control = findControl (&frame, tag);
    if (control == nullptr)
        return false;
    VSTGUI::CPoint where = control->getViewSize().getCenter();
    control->localToFrame (where);
    frame.platformOnMouseMoved (where, VSTGUI::CButtonState());
    frame.platformOnMouseDown (where, VSTGUI::kLButton);
    frame.platformOnMouseUp (where, VSTGUI::kLButton);
    return true;
}

void pressKey (VSTGUI::CFrame& frame, uint8_t virt, uint8_t modifier = 0)
{
    VSTGUI::VstKeyCode key { 0, virt, modifier };
    frame.platformOnKeyDown (key);
}

// The frame's command tags and the first slot's folder button.
constexpr VSTGUI::int32 presetMenuTag = 6002, renameTag = 6008, aboutTag = 6013, firstFolderButtonTag = 2000;

// Each step changes the open editor as a user would and answers an empty text, or what went wrong.

std::string showAbout (Scene& scene)
{
    return clickControl (scene.frame, aboutTag) ? "" : "no About button";
}

std::string openPresetMenu (Scene& scene)
{
    return clickControl (scene.frame, presetMenuTag) && scene.frame.getOverlay() != nullptr ? "" : "the preset menu does not open";
}

std::string listNamesInOtherScripts (Scene& scene)
{
    // A folder of their own, beside the demo responses' folder that the other pictures list.
    const fs::path folder = scene.responses.parent_path() / "velto-editor-other-scripts";
    std::error_code error;
    fs::create_directories (folder, error);
    const char* const names[] = { "キャビネット 音.wav", "Ηχείο Кабинет ѮꙖ.wav", "רמקול.wav", "Guitar 🎸 Cab.wav" };
    for (unsigned i = 0; i < std::size (names); ++i)
        if (! writeDemoResponse (folder / names[i], 3 + i, 10.0 + 8 * i))
            return "cannot write " + (folder / names[i]).string();
    const std::string refused = setResponse (scene.core, 0, folder / names[0]);
    // The panel follows the slot's new file at its next idle tick.
    scene.editor.idle();
    return refused;
}

/** The rename dialog, its preset name's first word selected as a user would with the keys. */
std::string selectInRenameField (Scene& scene)
{
    VSTGUI::CControl* menu = findControl (&scene.frame, presetMenuTag);
    if (menu == nullptr)
        return "no preset menu";
    // "E" shows while the pointer is over the preset menu.
    VSTGUI::CPoint overMenu (menu->getViewSize().right - 8, menu->getViewSize().getCenter().y);
    menu->localToFrame (overMenu);
    scene.frame.platformOnMouseMoved (overMenu, VSTGUI::CButtonState());
    scene.editor.idle();
    if (! clickControl (scene.frame, renameTag) || scene.frame.getModalView() == nullptr)
        return "the rename dialog does not open";
    pressKey (scene.frame, VSTGUI::VKEY_HOME);
    pressKey (scene.frame, VSTGUI::VKEY_RIGHT, VSTGUI::MODIFIER_CONTROL | VSTGUI::MODIFIER_SHIFT);
    return "";
}

/** The kit's own file dialog, as the first slot's folder button opens it where no dialog program is found. */
std::string openOwnFileDialog (Scene& scene)
{
    const char* searchPath = std::getenv ("PATH");
    const std::string savedPath = searchPath != nullptr ? searchPath : "";
    setenv ("PATH", "", 1);
    const bool opened = clickControl (scene.frame, firstFolderButtonTag) && scene.frame.getModalView() != nullptr;
    setenv ("PATH", savedPath.c_str(), 1);
    if (! opened)
        return "the file dialog does not open";
    pressKey (scene.frame, VSTGUI::VKEY_END);
    return "";
}

/** A picture of the main job: its file name and the step that prepares it, if any. */
struct Picture
{
    const char* file;
    std::string (*step) (Scene&);
};

const Picture pictures[] = {
    { "velto-editor.png", nullptr },
    { "velto-editor-about.png", showAbout },
    { "velto-editor-menu.png", openPresetMenu },
    { "velto-editor-names.png", listNamesInOtherScripts },
    { "velto-text-field.png", selectInRenameField },
    { "velto-file-dialog.png", openOwnFileDialog },
};

/** Opens a fresh instance's editor with the demo state, runs step, draws it; an empty text or what went wrong. */
std::string render (Display* display, const fs::path& output, const fs::path& responses, const Picture& picture,
                    const std::string& stateFile)
{
    std::unique_ptr<AudioApplication> application (createApplication());
    GUIEditorMaster* editor = application != nullptr ? application->getEditor() : nullptr;
    if (editor == nullptr)
        return "the application has no editor";
    AudioApplicationCore& core = *application->getCore();
    for (int slot = 0; slot < 2; ++slot)
        if (std::string refused = setResponse (core, slot, responses / (slot == 0 ? "Demo Cabinet A.wav" : "Demo Cabinet B.wav"));
            ! refused.empty())
            return refused;
    if (! stateFile.empty() && ! writeState (core, stateFile))
        return "cannot write the state file " + stateFile;
    if (! reloadState (core))
        return "the core refuses its own state";

    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, unsigned (editor->getWidth()),
                                               unsigned (editor->getHeight()), 0, 0, 0);
    XSync (display, False);
    IdleRunLoop runLoop;
    VSTGUI::IRunLoop::setCurrent (&runLoop);
    std::string failure;
    if (! editor->open (reinterpret_cast<void*> (uintptr_t (parent))))
        failure = "the editor does not open";
    else
    {
        // As a window shows it after its first timer tick.
        editor->idle();
        VSTGUI::CFrame* frame = editor->getFrame();
        Scene scene { core, *editor, *frame, responses };
        if (picture.step != nullptr)
            failure = picture.step (scene);
        const VSTGUI::CRect size = frame->getViewSize();
        std::unique_ptr<VSTGUI::COffscreenContext> image (
            VSTGUI::COffscreenContext::create (VSTGUI::CPoint (size.getWidth(), size.getHeight())));
        frame->platformDrawRect (image.get(), size);
        if (failure.empty() && ! image->writePNG (output.string()))
            failure = "cannot write " + output.string();
        editor->close();
    }
    VSTGUI::IRunLoop::setCurrent (nullptr);
    XDestroyWindow (display, parent);
    return failure;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "velto-editor-render: %s\n", message.c_str());
    return 1;
}
}

int main (int argc, char** argv)
{
    const bool all = argc == 3 && std::string (argv[1]) == "--pictures";
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: velto-editor-render <output.png> [<state file>]\n"
                              "       velto-editor-render --pictures <folder>\n");
        return 64;
    }
    const fs::path folder = all ? fs::absolute (argv[2]) : fs::absolute (argv[1]).parent_path();
    const fs::path responses = folder / "velto-editor-responses";
    std::error_code error;
    fs::create_directories (responses, error);
    if (! writeDemoResponse (responses / "Demo Cabinet A.wav", 1, 12.0) || ! writeDemoResponse (responses / "Demo Cabinet B.wav", 2, 30.0))
        return fail ("cannot write the demo responses in " + responses.string());

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X server (DISPLAY)");
    VSTGUI::CBitmap::setResourceFolder (VELTO_BITMAP_FOLDER);
    int status = 0;
    if (! all)
    {
        if (const std::string failure = render (display, fs::absolute (argv[1]), responses, pictures[0], argc == 3 ? argv[2] : "");
            ! failure.empty())
            status = fail (failure);
    }
    else
        for (const Picture& picture : pictures)
        {
            const fs::path output = folder / picture.file;
            if (const std::string failure = render (display, output, responses, picture, ""); ! failure.empty())
                status = fail (picture.file + std::string (": ") + failure);
            else
                std::printf ("editor picture: %s\n", output.c_str());
        }
    XCloseDisplay (display);
    return status;
}
