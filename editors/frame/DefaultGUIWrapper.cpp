/*
 * Builds a generic editor frame around the plug-in's content area: a top bar for bank, preset and
 * settings commands, a bottom bar with four bound controls, value labels that fade after knob
 * edits, and an optional about overlay. Control tags 0 to 3 go through the base editor's binding
 * to core parameters, while command tags are handled in commandValueChanged against the core's
 * bank, program editor, undo handler and the settings clipboard. Most changes end in
 * refreshPresetMenu, which rebuilds the preset list and marks modified presets. Dialogs and file
 * selectors report back through this same listener and onEvent.
 */
#include "editors/frame/DefaultGUIWrapper.h"

#include "editors/frame/AlertDialogBuilder.h"
#include "editors/frame/AudioSettingsView.h"
#include "editors/frame/SettingsClipboard.h"
#include "editors/frame/TextInputDialogBuilder.h"
#include "editors/framework/ViewContainer.h"
#include "editors/widgets/VectorSimpleKnob.h"
#include "foundation/files/SystemPaths.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"

#include <algorithm>

using namespace VSTGUI;

namespace
{
// A faint white layer drawn over the black bars.
const CColor veil (255, 255, 255, 16);
// Nearly opaque black behind the about text.
const CColor aboutShade (0, 0, 0, 200);
constexpr float disabledAlpha = 0.4f;
// Tags 0 to 3 are the input knob, output knob, oversampling menu and routing menu, in the order
// buildBottomBar stores them in its array.
constexpr int controlTagCount = 4;
constexpr int frameEditorTag = 1;

/** A bar label: Arial 10, white, centred, on nothing. */
CTextLabel* makeLabel (const CRect& rect, const std::string& text, CFontRef font = kNormalFontSmaller)
{
    auto* label = new CTextLabel (rect, text.c_str());
    label->setFont (font);
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    return label;
}

/** A command button with its tooltip, added to the container. */
TextButton* addCommandButton (CViewContainer* container, const CRect& rect, IControlListener* listener, int tag, const char* title,
                             const char* tooltip)
{
    auto* button = new TextButton (rect, listener, tag, title);
    button->setTooltipText (tooltip);
    container->addView (button);
    return button;
}

OptionMenu* makeMenu (const CRect& rect, IControlListener* listener, int tag)
{
    auto* menu = new OptionMenu (rect, listener, tag, nullptr, nullptr, COptionMenu::kCheckStyle);
    menu->setFont (kNormalFontSmaller);
    menu->setBackColor (kBlackCColor);
    menu->setFrameColor (kGreyCColor);
    return menu;
}

/** Enabled views take the mouse at full strength; disabled ones are faded and deaf. */
void setEnabled (CView* view, bool enabled)
{
    if (view == nullptr)
        return;
    view->setMouseEnabled (enabled);
    view->setAlphaValue (enabled ? 1.0f : disabledAlpha);
}

// Maps a null String to an empty std::string, so a null value yields empty text.
std::string text (const String& value)
{
    return value.isNull() ? std::string() : value.toStdString();
}
}

// The frame adds the margin on each side and two 24-pixel bars, less 2: content 600 by 400 with
// margin 8 gives 616 by 462.
DefaultGUIWrapper::DefaultGUIWrapper (AudioApplicationCore* core, ParameterBinder* binder, double contentWidth,
                                      double contentHeight, double frameMargin)
    : AudioApplicationEditor (core, controlTagCount, binder, frameEditorTag),
      frameRect (0, 0, contentWidth + 2 * frameMargin, contentHeight + 24 + 24 + 2 * frameMargin - 2),
      margin (frameMargin),
      contentArea (0, 0, contentWidth, contentHeight)
{
    setBounds (0, 0, frameRect.getWidth(), frameRect.getHeight());
    if (core != nullptr)
        aboutText = core->getDescriptor().getAboutText();
    // A null about text counts no lines; aboutLineCount sizes the overlay's text block.
    aboutLineCount = aboutText.isNull() ? 0 : aboutText.getNumLines();
    clearControls();
}

DefaultGUIWrapper::~DefaultGUIWrapper()
{
    // The views point at this editor as their listener: they go before its members.
    close();
}

void DefaultGUIWrapper::createContents (CFrame* window)
{
    const double fw = frameRect.getWidth(), fh = frameRect.getHeight();
    window->setBackgroundColor (kBlackCColor);
    window->enableTooltips (true);

    CRect contentRect = contentArea;
    // Offset right by the margin and down by 23 plus the margin, which puts it below the top bar.
    contentRect.offset (margin, 23 + margin);
    auto* content = new ViewContainer (contentRect, this);
    auto* background = new CBitmap ("ContainerBackground.png");
    // With zoom enabled the bitmap's platform image is given scale factor 2; a bitmap with no
    // platform image is left as it is.
    if (isZoomEnabled() && background->getPlatformBitmap() != nullptr)
        background->getPlatformBitmap()->setScaleFactor (2);
    content->setBackground (background);
    // The content view holds its own reference to the bitmap; this drops the one that new gave.
    background->forget();

    auto* topBar = new ViewContainer (CRect (0, 0, fw, 24), this);
    topBar->setBackgroundColor (kBlackCColor);
    auto* topInset = new ViewContainer (CRect (1, 1, fw - 1, 23), this);
    topInset->setBackgroundColor (veil);
    topBar->addView (topInset);
    auto* bottomBar = new ViewContainer (CRect (0, fh - 24, fw, fh), this);
    bottomBar->setBackgroundColor (kBlackCColor);
    auto* bottomInset = new ViewContainer (CRect (1, 1, fw - 1, 23), this);
    bottomInset->setBackgroundColor (veil);
    bottomBar->addView (bottomInset);

    window->addView (content);
    window->addView (topBar);
    window->addView (bottomBar);
    openSlaves (content);

    buildTopBar (topInset);
    // buildBottomBar fills this array and binds each control to its tag; the controls are added to
    // the bar later, after the I/O and about buttons.
    CControl* bottomControls[controlTagCount];
    buildBottomBar (bottomInset, bottomControls);

    // The value labels sit above the bottom bar, hidden and fully transparent until a knob edit
    // shows them; fadeValueLabel then fades them out on idle.
    inputValueLabel = makeLabel (CRect (75, fh - 44, 123, fh - 28), "");
    outputValueLabel = makeLabel (CRect (fw - 91, fh - 44, fw - 43, fh - 28), "");
    for (CTextLabel* label : { inputValueLabel, outputValueLabel })
    {
        label->setBackColor (kBlackCColor);
        label->setFrameColor (kGreyCColor);
        label->setVisible (false);
        label->setAlphaValue (0);
        window->addView (label);
    }

    // The I/O button appears only when the host handler reports device settings successfully.
    if (hostReportsAudioDevices())
        addCommandButton (topInset, CRect (fw - 41, 3, fw - 25, 19), this, audioSettingsCommand, "I/O", "Audio Settings");
    if (! aboutText.isNullOrEmpty())
    {
        addCommandButton (topInset, CRect (fw - 21, 3, fw - 5, 19), this, aboutCommand, "?", "About");
        buildAboutOverlay (window);
    }

    for (CControl* control : bottomControls)
        bottomInset->addView (control);

    // Each bound control takes the current program's value and, as its default, the template
    // program's value; unbound tags are skipped.
    if (AudioApplicationCore* core = getCore())
        for (int tag = 0; tag < controlTagCount; ++tag)
        {
            const int index = CoreBinding::boundIndex (getBinder(), *core, tag);
            if (index < 0)
                continue;
            setControlValue (tag, core->getCurrentProgram().getParameterValue (index));
            setControlDefaultValue (tag, core->getProgramBank().getTemplateProgram().getParameterValue (index));
        }

    refreshPresetMenu();
    // The value labels start from the knobs' values, tags 0 and 1.
    updateInputValueLabel (getControlValue (0));
    updateOutputValueLabel (getControlValue (1));
}

void DefaultGUIWrapper::buildTopBar (ViewContainer* inset)
{
    // Without a core the field starts with empty text.
    const String bankName = getCore() != nullptr ? getCore()->getProgramBank().getName() : String();
    inset->addView (makeLabel (CRect (6, 6, 36, 17), "BANK"));
    bankNameField = new CTextEdit (CRect (39, 3, 113, 19), this, bankNameCommand, text (bankName).c_str());
    bankNameField->setFont (kNormalFontSmaller);
    bankNameField->setFrameColor (kGreyCColor);
    bankNameField->setTextTruncateMode (CTextLabel::kTruncateTail);
    // The field reports each text change, not only on commit; commandValueChanged sets the bank
    // name from it.
    bankNameField->setImmediateTextChange (true);
    inset->addView (bankNameField);
    addCommandButton (inset, CRect (117, 3, 149, 19), this, loadBankCommand, "Load", "Load bank from file");
    addCommandButton (inset, CRect (153, 3, 185, 19), this, saveBankCommand, "Save", "Save bank to file");
    inset->addView (makeSeparator (true, 189, 1));
    inset->addView (makeLabel (CRect (193, 6, 239, 17), "PRESET"));
    presetMenu = makeMenu (CRect (241, 3, 341, 19), this, presetMenuCommand);
    inset->addView (presetMenu);
    // Shown by idle only while the pointer is over the preset menu.
    renameButton = addCommandButton (inset, CRect (325, 3, 341, 19), this, renameCommand, "E", "Rename preset");
    // It overlaps the right end of the preset menu, 325 to 341, and starts hidden.
    renameButton->setVisible (false);
    addButton = addCommandButton (inset, CRect (345, 3, 361, 19), this, addPresetCommand, "+", "Add preset");
    removeButton = addCommandButton (inset, CRect (365, 3, 381, 19), this, removePresetCommand, "-", "Remove preset");
    revertButton = addCommandButton (inset, CRect (385, 3, 425, 19), this, revertCommand, "Revert", "Revert settings");
    storeButton = addCommandButton (inset, CRect (429, 3, 469, 19), this, storeCommand, "Store", "Store settings");
    inset->addView (makeSeparator (true, 473, 1));
    inset->addView (makeLabel (CRect (479, 6, 531, 17), "SETTINGS"));
    copyButton = addCommandButton (inset, CRect (535, 3, 571, 19), this, copyCommand, "Copy", "Copy settings to clipboard");
    pasteButton = addCommandButton (inset, CRect (575, 3, 611, 19), this, pasteCommand, "Paste", "Paste settings from clipboard");
    undoButton = addCommandButton (inset, CRect (615, 3, 647, 19), this, undoCommand, "Undo", "Undo last parameter change");
    redoButton = addCommandButton (inset, CRect (651, 3, 683, 19), this, redoCommand, "Redo", "Redo last parameter change");
}

void DefaultGUIWrapper::buildBottomBar (ViewContainer* inset, CControl* made[controlTagCount])
{
    const double fw = frameRect.getWidth();
    // The oversampling label, separator and menu show only when tag 2 is bound.
    const bool oversampling = isTagBound (2);
    const String version = getCore() != nullptr ? getCore()->getDescriptor().getVersionString (false) : String();
    inset->addView (makeLabel (CRect (fw - 47, 6, fw - 7, 17), "v " + text (version)));
    inset->addView (makeLabel (CRect (7, 6, 47, 17), "64 bit"));
    inset->addView (makeLabel (CRect (55, 6, 90, 17), "INPUT"));
    CTextLabel* oversamplingLabel = makeLabel (CRect (fw - 367, 6, fw - 283, 17), "OVERSAMPLING");
    oversamplingLabel->setVisible (oversampling);
    inset->addView (oversamplingLabel);
    inset->addView (makeLabel (CRect (fw - 241, 6, fw - 191, 17), "ROUTING"));
    inset->addView (makeLabel (CRect (fw - 121, 6, fw - 76, 17), "OUTPUT"));
    inset->addView (makeSeparator (true, 52, 1));
    inset->addView (makeSeparator (oversampling, fw - 245, 1));
    inset->addView (makeSeparator (true, fw - 125, 1));
    inset->addView (makeSeparator (true, fw - 54, 1));

    auto* inputKnob = new VectorSimpleKnob (CRect (91, 3, 107, 19), this, 0);
    auto* outputKnob = new VectorSimpleKnob (CRect (fw - 74, 3, fw - 58, 19), this, 1);
    for (VectorSimpleKnob* knob : { inputKnob, outputKnob })
    {
        knob->lineWidth = 2;
        knob->color = kWhiteCColor;
    }

    // Filled from the bound parameter, or with a disabled "N.A." entry when tag 2 is unbound.
    OptionMenu* oversamplingMenu = makeMenu (CRect (fw - 281, 3, fw - 249, 19), this, 2);
    fillOptionMenu (oversamplingMenu, 2);
    oversamplingMenu->setVisible (oversampling);

    OptionMenu* routingMenu = makeMenu (CRect (fw - 189, 3, fw - 129, 19), this, 3);
    if (getCore() != nullptr)
    {
        const Array<SupportedRoutingMode>& modes = getCore()->getAvailableRoutingModes();
        for (int i = 0; i < modes.getCount(); ++i)
            routingMenu->addEntry (text (modes[i].name).c_str());
    }
    // A single routing mode leaves nothing to choose, so the menu is faded and ignores the mouse;
    // with zero modes it stays enabled but empty.
    if (routingMenu->getNbEntries() == 1)
        setEnabled (routingMenu, false);

    made[0] = inputKnob;
    made[1] = outputKnob;
    made[2] = oversamplingMenu;
    made[3] = routingMenu;
    for (int tag = 0; tag < controlTagCount; ++tag)
        setControl (tag, made[tag]);
}

void DefaultGUIWrapper::buildAboutOverlay (CFrame* window)
{
    const double fw = frameRect.getWidth(), fh = frameRect.getHeight();
    auto* overlay = new ViewContainer (frameRect, this);
    overlay->setBackgroundColor (aboutShade);
    overlay->setVisible (false);
    // The block is 16 pixels per about line; it is moved to the vertical centre once its lines are
    // added.
    auto* block = new ViewContainer (CRect (0, 0, fw, 16.0 * aboutLineCount), this);
    const Array<String> lines = aboutText.splitLines();
    for (int i = 0; i < lines.getCount(); ++i)
    {
        CTextLabel* line = makeLabel (CRect (0, 16.0 * i, fw, 16.0 * i + 16), text (lines[i]), kNormalFont);
        block->addView (line);
    }
    overlay->addView (block);
    // A click anywhere on the shown overlay hides it.
    auto* dismiss = new TextButton (frameRect, this, aboutCommand, "");
    // An alpha just above zero leaves the button unseen over the whole frame; a click on it sends
    // aboutCommand, which toggles the overlay off.
    dismiss->setAlphaValue (0.0001f);
    overlay->addView (dismiss);
    // For 4 lines in a frame 462 high, the block spans 199 to 263.
    const CRect centred (0, fh / 2 - 8.0 * aboutLineCount, fw, fh / 2 + 8.0 * aboutLineCount);
    block->setViewSize (centred);
    block->setMouseableArea (centred);
    window->addView (overlay);
    aboutOverlay = overlay;
    aboutTextBlock = block;
}

bool DefaultGUIWrapper::hostReportsAudioDevices() const
{
    // The host is asked for its device settings only to learn whether it reports any; the values
    // read are discarded.
    AudioApplicationHostHandler* host = getCore() != nullptr ? getCore()->getHostHandler() : nullptr;
    if (host == nullptr)
        return false;
    AudioDeviceProperties input, output;
    AudioDeviceSettings settings;
    return host->getAudioDeviceSettings (input, output, settings).success;
}

CTextLabel* DefaultGUIWrapper::makeSeparator (bool visible, double x, double y) const
{
    CTextLabel* separator = makeLabel (CRect (x, y, x + 3, y + 18), "|", kNormalFontBig);
    separator->setFontColor (kGreyCColor);
    separator->setVisible (visible);
    return separator;
}

void DefaultGUIWrapper::addSlaveCentred (GUIEditorSlave* slave, ParameterBinder* slaveBinder)
{
    // Centred across the frame width and placed at the top: a slave 400 wide in a frame 616 wide
    // starts at 108.
    slave->setBounds ((frameRect.getWidth() - slave->getWidth()) / 2, 0, slave->getWidth(), slave->getHeight());
    addSlaveWithTag (0, slave, slaveBinder);
}

bool DefaultGUIWrapper::isTagBound (int tag) const
{
    return ParameterBinder::safeHasSource (getBinder(), tag);
}

// A bound tag fills the menu from its parameter; an unbound one gets a single selected "N.A."
// entry and the menu is disabled.
void DefaultGUIWrapper::fillOptionMenu (COptionMenu* menu, int tag)
{
    AudioApplicationCore* core = getCore();
    const int index = core != nullptr ? CoreBinding::boundIndex (getBinder(), *core, tag) : -1;
    if (index >= 0)
    {
        fillMenuFromParameter (menu, core->getParameter (index));
        return;
    }
    menu->addEntry ("N.A.");
    menu->setCurrent (0, true);
    setEnabled (menu, false);
}

void DefaultGUIWrapper::fillMenuFromParameter (COptionMenu* menu, const GenericParameter<float>* parameter)
{
    if (menu == nullptr || parameter == nullptr)
        return;
    // Labeled parameters list one entry per slice; others get two entries, the texts for 0 and 1.
    if (parameter->isLabeled())
    {
        for (int i = 0; i < parameter->getSliceCount(); ++i)
            menu->addEntry (text (parameter->getSliceText (i)).c_str());
        return;
    }
    menu->addEntry (text (parameter->valueToText (0.0f)).c_str());
    menu->addEntry (text (parameter->valueToText (1.0f)).c_str());
}

void DefaultGUIWrapper::refreshPresetMenu()
{
    AudioApplicationCore* core = getCore();
    if (presetMenu == nullptr || core == nullptr)
        return;
    presetMenu->removeAllEntry();
    const ProgramBank& bank = core->getProgramBank();
    const int n = bank.getProgramCount();
    const int c = core->getCurrentProgramIndex();
    for (int i = 0; i < n; ++i)
    {
        const Program& program = *bank.getProgram (i);
        // A trailing "*" marks a modified program.
        presetMenu->addEntry ((text (program.getName()) + (program.isModified() ? "*" : "")).c_str());
    }
    // An empty bank has no entry to show (and no width to divide by).
    if (n > 0)
    {
        const float step = 1.0f / float (n);
        // The value is the centre of entry c's slice: with 4 presets and c = 2, step 0.25 gives
        // 0.125 + 0.5 = 0.625.
        presetMenu->setValueNormalized (0.5f * step + float (c) * step);
    }
    // Removing is allowed only while at least two presets remain, the same limit removePreset
    // checks.
    setEnabled (removeButton, n > 1);
    // While the user types into the field, the caret and the typed text stay.
    if (bankNameField != nullptr && getFrame() != nullptr && getFrame()->getFocusView() != bankNameField)
        bankNameField->setText (text (bank.getName()));
    refreshFrame();
}

void DefaultGUIWrapper::updateInputValueLabel (float value)
{
    updateValueLabel (inputValueLabel, 0, value);
}

void DefaultGUIWrapper::updateOutputValueLabel (float value)
{
    updateValueLabel (outputValueLabel, 1, value);
}

void DefaultGUIWrapper::updateValueLabel (CTextLabel* label, int tag, float value)
{
    AudioApplicationCore* core = getCore();
    if (label == nullptr || core == nullptr)
        return;
    const int index = CoreBinding::boundIndex (getBinder(), *core, tag);
    if (index >= 0)
        label->setText (text (core->getParameter (index)->valueToTextWithUnit (value)));
}

// While its control is being edited a label is shown at full alpha, if its tag is bound. Otherwise
// each idle call multiplies alpha by 0.75 and hides the label at 0.01 or below: from 1 that takes
// 17 calls.
void DefaultGUIWrapper::fadeValueLabel (CTextLabel* label, int tag)
{
    if (label == nullptr)
        return;
    if (label->isEditing())
    {
        if (isTagBound (tag))
        {
            label->setVisible (true);
            label->setAlphaValue (1);
        }
        return;
    }
    if (! label->isVisible())
        return;
    const float alpha = label->getAlphaValue() * 0.75f;
    label->setAlphaValue (alpha);
    label->setVisible (alpha > 0.01f);
}

void DefaultGUIWrapper::onIdle()
{
    fadeValueLabel (inputValueLabel, 0);
    fadeValueLabel (outputValueLabel, 1);

    CFrame* window = getFrame();
    if (renameButton != nullptr)
    {
        CPoint where;
        // The rename button shows only when no modal view is open and the pointer, converted from
        // frame to menu coordinates, is over the preset menu.
        const bool overMenu = presetMenu != nullptr && window != nullptr && window->getModalView() == nullptr
                              && window->getCurrentMouseLocation (where) && presetMenu->hitTest (presetMenu->frameToLocal (where));
        renameButton->setVisible (overMenu);
    }

    AudioApplicationCore* core = getCore();
    // Revert and Store are enabled only when there is a current program with changes.
    const bool modified = core != nullptr && core->getProgramCount() > 0 && core->getCurrentProgram().isModified();
    setEnabled (revertButton, modified);
    setEnabled (storeButton, modified);
    // Paste is enabled only while the clipboard holds a program.
    setEnabled (pasteButton, SettingsClipboard::get() != nullptr);
    setEnabled (undoButton, core != nullptr && core->getUndoRedoHandler().canUndo());
    setEnabled (redoButton, core != nullptr && core->getUndoRedoHandler().canRedo());
}

void DefaultGUIWrapper::onSlaveEndEdit (GUIEditorSlave*, int)
{
    refreshPresetMenu();
}

void DefaultGUIWrapper::onSlaveEvent (GUIEditorSlave*, Event event)
{
    // Only metadata-change events under the editor event name refresh the menu, and only while the
    // editor is open.
    if (isOpen() && event.hasName (AudioApplicationEditor::eventName) && event.getType() == metadataChanged)
        refreshPresetMenu();
}

void DefaultGUIWrapper::onBeginEdit (int tag)
{
    // Starting an edit on a knob marks its value label as editing, which fadeValueLabel reads to
    // show it.
    if (tag == 0 && inputValueLabel != nullptr)
        inputValueLabel->beginEdit();
    else if (tag == 1 && outputValueLabel != nullptr)
        outputValueLabel->beginEdit();
}

void DefaultGUIWrapper::onEndEdit (int tag)
{
    // Ending an edit of the bank name sets the field's frame to grey; the preset list is rebuilt
    // in every case.
    if (tag == bankNameCommand && bankNameField != nullptr)
        bankNameField->setFrameColor (kGreyCColor);
    else if (tag == 0 && inputValueLabel != nullptr)
        inputValueLabel->endEdit();
    else if (tag == 1 && outputValueLabel != nullptr)
        outputValueLabel->endEdit();
    refreshPresetMenu();
}

void DefaultGUIWrapper::afterValueChanged (int tag, float value)
{
    commandValueChanged (tag, value);
}

void DefaultGUIWrapper::onClose()
{
    // The views go with the frame; running selectors are cancelled with it.
    aboutOverlay = aboutTextBlock = nullptr;
    presetMenu = nullptr;
    bankNameField = nullptr;
    renameButton = removeButton = addButton = revertButton = storeButton = nullptr;
    copyButton = pasteButton = undoButton = redoButton = nullptr;
    loadSelector.reset();
    saveSelector.reset();
}

void DefaultGUIWrapper::onControlsCleared()
{
    // Called when the controls are cleared, as the constructor does; the label pointers are reset
    // with them.
    inputValueLabel = outputValueLabel = nullptr;
}

void DefaultGUIWrapper::onControlValueSet (int tag, float value)
{
    if (tag == 0)
        updateInputValueLabel (value);
    else if (tag == 1)
        updateOutputValueLabel (value);
    else if (tag == 2 || tag == 3)
        if (auto* menu = dynamic_cast<COptionMenu*> (getControl (tag)); menu != nullptr && menu->getNbEntries() > 0)
        {
            const int n = menu->getNbEntries();
            menu->setCurrent (std::min (n - 1, int (float (n) * value)), true);
        }
    // The preset list is rebuilt only while the editor is open.
    if (isOpen())
        refreshPresetMenu();
}

void DefaultGUIWrapper::commandValueChanged (int tag, float value)
{
    if (tag == 0)
        updateInputValueLabel (value);
    else if (tag == 1)
        updateOutputValueLabel (value);
    AudioApplicationCore* core = getCore();
    // Only tags whose values lie from loadBankCommand to renameCancelCommand are handled below; a
    // command numbered outside that range would be ignored.
    if (core == nullptr || tag < loadBankCommand || tag > renameCancelCommand)
        return;

    // Menus and the name field act on every change; buttons once, on the press (1), not the release.
    if (tag == presetMenuCommand)
    {
        const int index = presetMenu != nullptr ? presetMenu->getCurrentIndex() : -1;
        // An index outside the program count selects nothing, but the menu is rebuilt anyway so it
        // shows the current program again.
        if (index >= 0 && index < core->getProgramCount())
            core->selectProgram (index, false);
        refreshPresetMenu();
        return;
    }
    if (tag == bankNameCommand)
    {
        if (bankNameField != nullptr)
            core->getBankEditor().setName (bankNameField->getText());
        return;
    }
    if (value != 1.0f)
        return;

    switch (tag)
    {
        case loadBankCommand:       loadBankDialog(); break;
        case saveBankCommand:       saveBankDialog(); break;
        case addPresetCommand:      addPreset(); break;
        case removePresetCommand:   removePreset(); break;
        case revertCommand:
            // Reverting also clears the undo history.
            if (core->getProgramCount() > 0)
            {
                core->getProgramEditor().revert();
                core->getUndoRedoHandler().clear();
            }
            refreshPresetMenu();
            break;
        case storeCommand:
            if (core->getProgramCount() > 0)
                core->getProgramEditor().store();
            refreshPresetMenu();
            break;
        case renameCommand:         openRenameDialog(); break;
        case copyCommand:
            // Paste is enabled at once, before the next idle check.
            setEnabled (pasteButton, true);
            if (core->getProgramCount() > 0)
                SettingsClipboard::copy (core->getCurrentProgram());
            break;
        case pasteCommand:
            if (const Program* copied = SettingsClipboard::get(); copied != nullptr && core->getProgramCount() > 0)
            {
                // Pasting replaces the current program's settings and clears the undo history.
                core->getProgramEditor().copyFrom (*copied);
                core->getUndoRedoHandler().clear();
                refreshPresetMenu();
            }
            break;
        case undoCommand:
            core->getUndoRedoHandler().undo();
            refreshPresetMenu();
            break;
        case redoCommand:
            core->getUndoRedoHandler().redo();
            refreshPresetMenu();
            break;
        case aboutCommand:          toggleAbout(); break;
        case audioSettingsCommand:  openAudioSettings(); break;
        case renameOkCommand:
            // The typed name is applied before the dialog is closed.
            applyRename();
            closeModalView();
            break;
        case alertOkCommand:
        // Both only close whatever modal view is shown.
        case renameCancelCommand:   closeModalView(); break;
        default:                    break;
    }
}

void DefaultGUIWrapper::addPreset()
{
    // Needs a core; commandValueChanged checks for one before calling. The copy takes the lowest
    // free number: with "Preset 1" and "Preset 2" present, it is named "Preset 3".
    AudioApplicationCore& core = *getCore();
    if (core.getProgramCount() == 0)
        return;
    Program copy (core.getCurrentProgram());
    int number = 1;
    while (core.getProgramBank().hasProgramNamed (String::plusNumber ("Preset ", number)))
        ++number;
    // A copy of a protected program must still take its own name, or it would replace the original.
    copy.setReadOnly (false);
    copy.setName (String::plusNumber ("Preset ", number));
    core.getBankEditor().addProgram (copy, true);
    refreshPresetMenu();
}

void DefaultGUIWrapper::removePreset()
{
    AudioApplicationCore& core = *getCore();
    // Needs a core; at least two programs must remain so that one is left after removal.
    if (core.getProgramCount() < 2)
        return;
    const int current = core.getCurrentProgramIndex();
    // Selects the previous program, or program 1 when the first is removed, so the program being
    // removed is no longer current.
    core.selectProgram (current > 0 ? current - 1 : 1, false);
    core.getBankEditor().removeProgram (current);
    refreshPresetMenu();
}

void DefaultGUIWrapper::openRenameDialog()
{
    CFrame* window = getFrame();
    AudioApplicationCore& core = *getCore();
    // Renaming needs a frame and at least one program.
    if (window == nullptr || core.getProgramCount() == 0)
        return;
    TextInputDialogBuilder rename (this, renameOkCommand, renameCancelCommand);
    rename.x = int (frameRect.getWidth() / 2);
    rename.y = int (frameRect.getHeight() / 2);
    rename.centred = true;
    rename.title = "RENAME PRESET";
    rename.setMessage ("Change preset name to:");
    // Adds one 16-pixel row to the height and button position that AlertDialogBuilder derives from
    // lineCount.
    rename.lineCount += 1;
    rename.text = core.getCurrentProgram().getName();
    // The dialog writes into renameValue, which applyRename reads after OK; it starts with the
    // current name.
    rename.valueHolder = &renameValue;
    renameValue.setValue (rename.text);
    window->setModalView (rename.build());
}

void DefaultGUIWrapper::applyRename()
{
    AudioApplicationCore& core = *getCore();
    // Spaces are trimmed from the typed name; an empty result leaves the name unchanged.
    const String name = renameValue.getValue().trim (int32_t (' '));
    if (name.isNullOrEmpty() || core.getProgramCount() == 0)
        return;
    core.getProgramEditor().setName (name);
    refreshPresetMenu();
}

void DefaultGUIWrapper::toggleAbout()
{
    if (aboutText.isNullOrEmpty() || aboutOverlay == nullptr)
        return;
    aboutOverlay->setVisible (! aboutOverlay->isVisible());
}

void DefaultGUIWrapper::showAlert (const char* message)
{
    CFrame* window = getFrame();
    if (window == nullptr)
        return;
    // The alert's OK sends alertOkCommand, which closes the modal view.
    AlertDialogBuilder alert (this, alertOkCommand);
    alert.title = "Error";
    alert.setMessage (message);
    alert.x = int (frameRect.getWidth() / 2);
    alert.y = int (frameRect.getHeight() / 2);
    alert.centred = true;
    window->setModalView (alert.build());
}

void DefaultGUIWrapper::openAudioSettings()
{
    CFrame* window = getFrame();
    if (window == nullptr)
        return;
    // 400 by 160, centred on the frame's centre; the view closes itself from its own buttons.
    const CPoint centre = frameRect.getCenter();
    window->setModalView (new AudioSettingsView (CRect (centre.x - 200, centre.y - 80, centre.x + 200, centre.y + 80), getCore()));
}

void DefaultGUIWrapper::closeModalView()
{
    // Removes only the current modal view, whichever dialog it is.
    if (CFrame* window = getFrame(); window != nullptr && window->getModalView() != nullptr)
        window->removeView (window->getModalView(), true);
}

void DefaultGUIWrapper::loadBankDialog()
{
    startBankSelector (CNewFileSelector::kSelectFile);
}

void DefaultGUIWrapper::saveBankDialog()
{
    startBankSelector (CNewFileSelector::kSelectSaveFile);
}

// Returns without keeping the selector when creation or run fails; otherwise it is held in
// loadSelector or saveSelector until its end event. A second run of the same kind replaces the
// held one, so an end event from the earlier selector is then ignored by handleSelectorEnd.
void DefaultGUIWrapper::startBankSelector (CNewFileSelector::Style style)
{
    SharedPointer<CNewFileSelector> selector;
    selector.adopt (CNewFileSelector::create (getFrame(), style));
    if (! selector)
        return;
    selector->addFileExtension (CFileExtension { "JSON file", "json" });
    const bool saving = style == CNewFileSelector::kSelectSaveFile;
    if (saving)
    {
        selector->setDefaultSaveName (bankNameField != nullptr ? bankNameField->getText().c_str() : "");
        selector->setTitle ("Save sound bank as...");
    }
    else
        selector->setTitle ("Choose a sound bank file...");
    if (! selector->run (this))
        return;
    (saving ? saveSelector : loadSelector) = selector;
}

bool DefaultGUIWrapper::onEvent (Event event)
{
    // Only file selector end events carrying data are handled; others return false so they can be
    // handled elsewhere.
    if (! event.hasName (GUIEditor::eventName) || event.getType() != fileSelectorEnded || event.getData() == nullptr)
        return false;
    const auto* payload = event.getData()->getData<FileSelectorPayload>();
    if (payload == nullptr || ! *payload)
        return false;
    return handleSelectorEnd (*payload->get());
}

bool DefaultGUIWrapper::handleSelectorEnd (const CNewFileSelector& selector)
{
    // The selector is matched by address against the two held ones, which tells a load from a
    // save.
    const bool loading = &selector == loadSelector.get();
    const bool saving = &selector == saveSelector.get();
    if (! loading && ! saving)
        return false;
    // Forgotten once its end is handled; the event keeps it alive until then.
    (loading ? loadSelector : saveSelector).reset();
    const char* path = selector.getSelectedFile (0);
    if (path == nullptr || getCore() == nullptr)
        return false;

    // File names are bytes, not always UTF-8: the chosen name reaches the file system as it is.
    const String file = SystemPaths::pathText (path);
    AudioApplicationCore& core = *getCore();
    if (loading)
    {
        // A failed load shows an alert; the preset list is rebuilt either way, since a successful
        // load changes the bank.
        if (! core.loadProgramBank (file).success)
            showAlert ("The selected file is not a valid bank \nfor this plug-in.");
        refreshPresetMenu();
    }
    else if (! core.saveProgramBank (file).success)
        showAlert ("An error has occurred while trying to \nsave the bank.");
    return true;
}
