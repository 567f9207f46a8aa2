#pragma once

#include "editors/framework/AudioApplicationEditor.h"
#include "editors/product/SlotPanel.h"
#include "editors/product/VeltoEditor.h"
#include "engine/ResponseFiles.h"
#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoParameterBinder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"

#include <cairo.h>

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

/** A PNG of solid pictures stacked vertically, pixelWidth wide and pictures × pixelHeight high. */
inline void writePictures (const std::string& path, int pixelWidth, int pixelHeight, int pictures)
{
    cairo_surface_t* image = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, pixelWidth, pictures * pixelHeight);
    cairo_t* cr = cairo_create (image);
    for (int i = 0; i < pictures; ++i)
    {
        cairo_set_source_rgb (cr, (i % 3) / 2.0, 0.5, 1.0 - (i % 5) / 4.0);
        cairo_rectangle (cr, 0, i * pixelHeight, pixelWidth, pixelHeight);
        cairo_fill (cr);
    }
    cairo_destroy (cr);
    cairo_surface_write_to_png (image, path.c_str());
    cairo_surface_destroy (image);
}

/** The panel's five bitmaps, in the sizes a double-resolution set has. */
struct PanelBitmaps
{
    PanelBitmaps()
    {
        writePictures (folder / "VeltoBackground.png", 1776, 878, 1);
        writePictures (folder / "DottedPlasticKnob.png", 96, 96, 99);
        writePictures (folder / "FaderHead.png", 60, 36, 1);
        writePictures (folder / "SoloButton.png", 44, 28, 2);
        writePictures (folder / "PhaseButton.png", 44, 28, 2);
        VSTGUI::CBitmap::setResourceFolder (folder.path());
    }
    ~PanelBitmaps()     { VSTGUI::CBitmap::setResourceFolder (""); }

    TemporaryFolder folder;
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
    PanelBitmaps bitmaps;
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
