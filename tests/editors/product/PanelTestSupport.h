#pragma once

#include "editors/framework/AudioApplicationEditor.h"
#include "editors/product/SlotPanel.h"
#include "editors/product/VeltoEditor.h"
#include "engine/ResponseFiles.h"
#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoParameterBinder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "support/BundleBitmaps.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"

#include <string>
#include <vector>

namespace panel
{
/** The frame's stand-in: a master whose whole content is the panel, at the frame's origin. */
class PanelHost : public AudioApplicationEditor
{
public:
    explicit PanelHost (AudioApplicationCore* core) : AudioApplicationEditor (core, 0, nullptr, 0)
    {
        setBounds (0, 0, VeltoEditor::panelWidth, VeltoEditor::panelHeight);
    }

    void createContents (VSTGUI::CFrame* target) override { openSlaves (target); }

    /** Opens the editor in a frame of its own that no window shows, as open does on a window. */
    void openOffscreen()
    {
        frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, getWidth(), getHeight()), this);
        createContents (frame);
        opened = true;
    }

    std::vector<std::string> slaveEvents;

protected:
    void onSlaveEvent (GUIEditorSlave*, Event event) override { slaveEvents.push_back (event.getName()); }
};

/** A product core and the panel attached to a host master. */
struct PanelFixture
{
    PanelFixture()
    {
        editor = new VeltoEditor;
        host.addSlave (editor, &binder);
    }
    ~PanelFixture()     { host.close(); }

    bool open()
    {
        host.openOffscreen();
        return host.isOpen();
    }
    VSTGUI::CFrame* frame() const   { return host.getFrame(); }

    /** Sets a slot's file as a program or the host would: through the core, not the panel. */
    bool setCoreFile (int slot, const std::string& path)
    {
        return core.setMetadataWithUndo (String::plusNumber ("IRPath", slot), Variant (String (path))).success;
    }

    TestRunLoop runLoop;
    BundleBitmaps bitmaps;
    VeltoApplicationCore core;
    VeltoParameterBinder binder;
    PanelHost host { &core };
    VeltoEditor* editor;
};

/** A short valid impulse response. */
inline void writeResponse (const std::string& path, uint32_t seed = 1)
{
    ResponseFiles::writeMonoFloatWav (path, 44100, ResponseFiles::decayingNoise (64, seed));
}
} // namespace panel
