/*
 * Builds and updates the two-slot editor: balance and room knobs at x 444, plus two slot
 * containers, with slot 1 laid out as a mirror of slot 0 across the 444-point slot width. Each
 * slot owns eight consecutive control tags. afterValueChanged maps a tag back to its slot and
 * kind, then refreshes the matching value box or starts a folder, step or alert action. View
 * pointers are only valid between createContents and onClose, which nulls them, so each update
 * checks for null first.
 */
#include "editors/product/VeltoEditor.h"

#include "editors/framework/GUIEditorMaster.h"
#include "editors/framework/ViewContainer.h"
#include "editors/product/BrowserListener.h"
#include "editors/product/SlotPanel.h"
#include "editors/widgets/FilmstripKnob.h"
#include "editors/widgets/OnOffSwitch.h"
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"

#include <cmath>

using namespace VSTGUI;

namespace
{
// The knob strip holds this many frames stacked vertically; knobHeight divides the strip's height
// by this number.
constexpr int knobFrames = 99;
// The mirror width: slot 1's x is 444 minus slot 0's x, and slot 1's container starts at x 444.
constexpr CCoord slotWidth = 444;
constexpr CCoord faderHeight = 188;
// Sizes used when a bitmap cannot be loaded, so that the views stay usable.
constexpr CCoord fallbackKnob = 40, fallbackHandleWidth = 30, fallbackHandleHeight = 20, fallbackSwitch = 20;

/** Slot 0's x of the knob value boxes, labels and knobs, for kinds high pass to panning. */
constexpr CCoord knobColumns[] = { 108, 176, 244, 312, 380 };
// Index k names the knob of kind k + 1, matching knobColumns and SlotPanel::knobs.
constexpr const char* knobNames[] = { "HI PASS", "LO PASS", "RESONANCE", "DELAY", "PANNING" };
/** The tag offset within a slot of each kind: gain, high pass, low pass, resonance, delay, panning. */
constexpr int kindTags[] = { 0, 2, 3, 1, 4, 5 };
/** The kind each tag offset 0 .. 5 shows. */
constexpr int tagKinds[] = { 0, 3, 1, 2, 4, 5 };

/** A bitmap of the bundle, drawn at scale factor 2; the caller holds one reference. */
SharedPointer<CBitmap> loadBitmap (const char* name)
{
    // adopt takes over the one reference that new gives. A bitmap that failed to load is still
    // returned, without its scale set, so callers size views through orFallback in case its sizes
    // are not positive.
    SharedPointer<CBitmap> bitmap;
    bitmap.adopt (new CBitmap (name));
    if (bitmap->isLoaded())
        bitmap->getPlatformBitmap()->setScaleFactor (2);
    return bitmap;
}

CCoord orFallback (CCoord size, CCoord fallback)
{
    return size > 0 ? size : fallback;
}

CRect centredAt (CCoord x, CCoord y, CCoord width, CCoord height)
{
    // Puts the rect's top-left corner half the size up and to the left of the centre: centredAt
    // (444, 153, 48, 16) gives (420, 145, 468, 161).
    return CRect (x - width / 2, y - height / 2, x - width / 2 + width, y - height / 2 + height);
}

/** The integer nearest to x, halfway cases to the even neighbour. */
int32_t nearest (float x)
{
    return static_cast<int32_t> (std::nearbyint (x));
}

CTextLabel* makeCaption (const CRect& rect, const char* text, const CColor& colour)
{
    auto* label = new CTextLabel (rect, text);
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    label->setFont (kNormalFontVerySmall);
    label->setFontColor (colour);
    return label;
}

CTextLabel* makeValueBox (const CRect& rect, const CColor& frameColour)
{
    auto* box = new CTextLabel (rect, "");
    box->setBackColor (VeltoEditor::panelFill);
    box->setFrameColor (frameColour);
    box->setFont (kNormalFontSmall);
    box->setFontColor (VeltoEditor::panelText);
    return box;
}

CCoord knobWidth (const CBitmap* strip)
{
    return orFallback (strip->getWidth(), fallbackKnob);
}

CCoord knobHeight (const CBitmap* strip)
{
    // The height of one frame: a strip 3960 high gives 40, and a result of 0 or less falls back to
    // 40.
    return orFallback (strip->getHeight() / knobFrames, fallbackKnob);
}
}

const char VeltoEditor::invalidFileMessage[] = "The selected audio file format is not valid \nfor this plug-in.";

VeltoEditor::VeltoEditor()
    : AudioProcessorEditor (controlCount, nullptr, -1)
{
    setBounds (0, 0, panelWidth, panelHeight);
    for (int slot = 0; slot < 2; ++slot)
    {
        slotPanels[slot] = std::make_unique<SlotPanel>();
        // Each listener carries its slot's index, so a double click in either list reaches
        // activateRow for the right slot.
        listeners.add (new BrowserListener (slot, this));
    }
}

VeltoEditor::~VeltoEditor() = default;

CRect VeltoEditor::placeMirrored (int slot, CCoord left, CCoord top, CCoord width, CCoord height)
{
    // Slot 1 mirrors the left edge: left 20 and width 54 give x 20 for slot 0 and 444 - 20 - 54 =
    // 370 for slot 1.
    const CCoord x = slot == 0 ? left : slotWidth - left - width;
    return CRect (x, top, x + width, top + height);
}

CRect VeltoEditor::centreMirrored (int slot, CCoord x, CCoord y, CCoord width, CCoord height)
{
    // Mirrors the centre instead: x 53 stays 53 for slot 0 and becomes 391 for slot 1.
    return centredAt (slot == 0 ? x : slotWidth - x, y, width, height);
}

void VeltoEditor::createContents()
{
    const SharedPointer<CBitmap> background = loadBitmap ("VeltoBackground.png");
    auto* panel = new ViewContainer (CRect (0, 0, panelWidth, panelHeight), getMaster());
    panel->setBackgroundColor (kGreyCColor);
    panel->setBackground (background.get());

    panel->addView (makeCaption (centredAt (444, 153, 48, 16), "BALANCE", kWhiteCColor));
    panel->addView (makeCaption (centredAt (444, 310, 48, 16), "ROOM", kWhiteCColor));
    balanceValueBox = makeValueBox (centredAt (444, 81, 48, 16), kBlackCColor);
    roomValueBox = makeValueBox (centredAt (444, 238, 48, 16), kBlackCColor);
    panel->addView (balanceValueBox);
    panel->addView (roomValueBox);

    panel->addView (buildSlotPanel (0, 0, 60));
    panel->addView (buildSlotPanel (1, 444, 60));

    // Added after the slot containers, so these knobs come after slot 1's container in the view
    // order.
    const SharedPointer<CBitmap> strip = loadBitmap ("DottedPlasticKnob.png");
    const CCoord w = knobWidth (strip.get()), h = knobHeight (strip.get());
    auto* balance = new FilmstripKnob (centredAt (444, 117, w, h), this, balanceTag, strip.get());
    auto* room = new FilmstripKnob (centredAt (444, 274, w, h), this, roomTag, strip.get());
    panel->addView (balance);
    panel->addView (room);
    setControl (balanceTag, balance);
    setControl (roomTag, room);
    balanceKnob = balance;
    // Balance does nothing in stereo: the knob follows the mode from the start.
    SlotPanel::setActive (balanceKnob, getShownRoutingMode() != 3);

    // Controls are refreshed and each list with a selected row is scrolled to it, but only after
    // the panel is in the master's container.
    getContainer()->addView (panel);
    refreshControls();
    for (auto& browser : browsers)
        if (browser.listView != nullptr && browser.listView->getSelectedRow() >= 0)
            browser.listView->makeRowVisible (browser.listView->getSelectedRow());
}

VSTGUI::CViewContainer* VeltoEditor::buildSlotPanel (int slot, CCoord x, CCoord y)
{
    // Each slot container reports its mouse activity to this editor, while the outer panel reports
    // to the master.
    auto* container = new ViewContainer (CRect (x, y, x + slotWidth, y + panelHeight), this);
    SlotPanel& panel = *slotPanels[slot];
    panel.container = container;
    container->addView (buildListArea (slot));
    addSlotControls (slot, container);

    // Applied after addSlotControls so that the panning knob exists; earlier, setActive would skip
    // the null pointer.
    panel.setRoutingMode (getShownRoutingMode());
    const File file = metadataFile (slot);
    updateIRLabel (slot, file);
    for (int kind = 0; kind < SlotPanel::kindCount; ++kind)
        formatValue (slot, kind);
    if (file.exists())
        scanFolder (slot, file.getParentDirectory(), file);
    return container;
}

void VeltoEditor::addSlotControls (int slot, CViewContainer* container)
{
    SlotPanel& panel = *slotPanels[slot];
    // Slot s owns tags 8s to 8s + 7: offsets 0 to 5 go to the fader and knobs as kindTags maps
    // them, 6 to phase and 7 to solo, so slot 1 uses tags 8 to 15.
    const int first = 8 * slot;
    const SharedPointer<CBitmap> strip = loadBitmap ("DottedPlasticKnob.png");
    const SharedPointer<CBitmap> handle = loadBitmap ("FaderHead.png");
    const SharedPointer<CBitmap> solo = loadBitmap ("SoloButton.png");
    const SharedPointer<CBitmap> phase = loadBitmap ("PhaseButton.png");

    // A switch bitmap holds its two states stacked vertically, so a switch is half the bitmap's
    // height.
    auto* soloSwitch = new OnOffSwitch (centreMirrored (slot, 39, 250, orFallback (solo->getWidth(), fallbackSwitch),
                                                        orFallback (solo->getHeight() / 2, fallbackSwitch)),
                                        this, first + 7, solo.get(), 0);
    auto* phaseSwitch = new OnOffSwitch (centreMirrored (slot, 67, 250, orFallback (phase->getWidth(), fallbackSwitch),
                                                         orFallback (phase->getHeight() / 2, fallbackSwitch)),
                                         this, first + 6, phase.get(), 0);
    container->addView (soloSwitch);
    container->addView (phaseSwitch);
    setControl (first + 7, soloSwitch);
    setControl (first + 6, phaseSwitch);

    container->addView (makeCaption (centreMirrored (slot, 53, 42, 58, 12), "GAIN", kWhiteCColor));
    for (int k = 0; k < SlotPanel::knobCount; ++k)
    {
        panel.knobLabels[k] = makeCaption (centreMirrored (slot, knobColumns[k], 364, 58, 12), knobNames[k], kBlackCColor);
        container->addView (panel.knobLabels[k]);
    }

    panel.valueBoxes[SlotPanel::gain] = makeValueBox (centreMirrored (slot, 53, 21, 54, 16), kBlackCColor);
    container->addView (panel.valueBoxes[SlotPanel::gain]);
    for (int k = 0; k < SlotPanel::knobCount; ++k)
    {
        panel.valueBoxes[k + 1] = makeValueBox (centreMirrored (slot, knobColumns[k], 292, 54, 16), panelText);
        container->addView (panel.valueBoxes[k + 1]);
    }

    const CCoord handleHeight = orFallback (handle->getHeight(), fallbackHandleHeight);
    // With a 20-point handle, the 188-point fader centred at y 128 spans 34 to 222, so the
    // handle's top travels from 34 to 202.
    const CRect faderRect = centreMirrored (slot, 52, 128, orFallback (handle->getWidth(), fallbackHandleWidth), faderHeight);
    // The handle's top edge travels from the fader's top to its bottom less the handle.
    panel.fader = new CVerticalSlider (faderRect, this, first, int32 (faderRect.top), int32 (faderRect.bottom - handleHeight),
                                       handle.get(), nullptr, CPoint (0, 0), CVerticalSlider::kBottom);
    panel.fader->setMode (0);
    container->addView (panel.fader);
    setControl (first, panel.fader);

    for (int k = 0; k < SlotPanel::knobCount; ++k)
    {
        // Knob k shows kind k + 1, and kindTags turns that kind into the tag: slot 1's resonance
        // knob (k 2) gets 8 + 1 = 9.
        const int tag = first + kindTags[k + 1];
        auto* knob = new FilmstripKnob (centreMirrored (slot, knobColumns[k], 328, knobWidth (strip.get()), knobHeight (strip.get())),
                                        this, tag, strip.get());
        panel.knobs[k] = knob;
        container->addView (knob);
        setControl (tag, knob);
    }
}

void VeltoEditor::formatValue (int slot, int kind)
{
    // Does nothing while the box is gone, as between onClose and the next createContents; the tag
    // it reads comes from kindTags for this kind.
    if (CTextLabel* box = slotPanels[slot]->valueBoxes[kind])
        box->setText (valueText (kind, getParameterPlainValue (8 * slot + kindTags[kind])).toStdString());
}

String VeltoEditor::valueText (int kind, float v)
{
    // For example, gain 3 gives "+3.0 dB", low pass 12500 gives "12.5 KHz", resonance -40 gives
    // "40%" and delay 1.5 gives "1.50 ms".
    switch (kind)
    {
        case SlotPanel::gain: return String (double (v), "%+.1f") + " dB";
        case SlotPanel::highPass: return String (nearest (v), "%d") + " Hz";
        case SlotPanel::lowPass: return String (double (v / 1000.0f), "%.1f") + " KHz";
        case SlotPanel::resonance: return String (nearest (std::fabs (v)), "%d") + "%";
        case SlotPanel::delay: return String (double (v), "%.2f") + " ms";
        // Covers panning and any kind past it: 0 gives "C", 25 gives "25% R" and -25 gives "25%
        // L".
        default:
            if (v == 0.0f)
                return "C";
            if (v > 0.0f)
                return String (nearest (v), "%d") + "% R";
            return String (nearest (std::fabs (v)), "%d") + "% L";
    }
}

String VeltoEditor::balanceText (float value)
{
    // Single precision on purpose: 0.7 shows 39, as the knob always has. A centre that arrives a
    // rounding step off 0.5 still reads "CENTER", not "0% L".
    const auto percent = static_cast<int32_t> (std::fabs (value - 0.5f) * 200.0f);
    // The percent is cut off, not rounded: 0.25 gives 50 and "50% L", while 0.502 gives 0 and
    // "CENTER".
    if (percent == 0)
        return "CENTER";
    return String (percent, "%d") + (value < 0.5f ? "% L" : "% R");
}

// Runs after the master has been told of the change, so it only refreshes what the panel shows or
// starts the action tied to a button.
void VeltoEditor::afterValueChanged (int tag, float value)
{
    if (tag == balanceTag)
    {
        if (balanceValueBox != nullptr)
            balanceValueBox->setText (balanceText (value).toStdString());
    }
    else if (tag == roomTag)
    {
        if (roomValueBox != nullptr)
            roomValueBox->setText ((String (nearest (std::fabs (getParameterPlainValue (roomTag))), "%d") + "%").toStdString());
    }
    else if (tag == alertOkTag)
    {
        if (value == 1.0f)
            closeAlert();
    }
    else if (tag >= 0 && tag < 16)
    {
        // Offsets 6 and 7 (phase and solo) have no value box; the other offsets go through
        // tagKinds, so tag 9 is slot 1's resonance.
        if (tag % 8 < 6)
            formatValue (tag / 8, tagKinds[tag % 8]);
    }
    else if (tag >= folderButtonTag && tag < folderButtonTag + 8)
    {
        // Each slot has four button tags, so folderButtonTag + 5 is slot 1's button 1.
        const int slot = (tag - folderButtonTag) / 4;
        const int button = tag - folderButtonTag - 4 * slot;
        // The folder button reacts only to a value of exactly 1.0; the step buttons react to any
        // value from 0.5 up.
        if (button == 0 && value == 1.0f)
            openFileSelector (slot);
        else if (button == nextButtonTag - folderButtonTag && value >= 0.5f)
            selectIRFile (slot, stepNext);
        else if (button == previousButtonTag - folderButtonTag && value >= 0.5f)
            selectIRFile (slot, stepPrevious);
    }
}

void VeltoEditor::onRoutingModeChanged (int mode)
{
    for (auto& panel : slotPanels)
        panel->setRoutingMode (mode);
    // The balance knob dims for every mode except 3, unknown modes included, unlike the panning
    // knob.
    SlotPanel::setActive (balanceKnob, mode != 3);
}

void VeltoEditor::closeAlert()
{
    CFrame* frame = getMaster() != nullptr ? getMaster()->getFrame() : nullptr;
    if (frame != nullptr)
        frame->setModalView (nullptr);
}

void VeltoEditor::onClose()
{
    // The views go away with the frame's view tree; nulling the pointers keeps later value changes
    // from reaching them.
    forgetViews();
}

void VeltoEditor::forgetViews()
{
    for (auto& panel : slotPanels)
        panel->forgetViews();
    for (auto& browser : browsers)
    {
        browser.listView = nullptr;
        browser.folderLabel = nullptr;
    }
    balanceKnob = nullptr;
    balanceValueBox = nullptr;
    roomValueBox = nullptr;
}
