// The impulse-response browser of each slot: its views, its list and every way of choosing a file.

#include "editors/product/VeltoEditor.h"

#include "editors/frame/AlertDialogBuilder.h"
#include "editors/framework/AudioApplicationEditor.h"
#include "editors/product/BrowserListener.h"
#include "editors/product/DataBrowserSource.h"
#include "editors/product/ResponseFolder.h"
#include "editors/product/SlotPanel.h"
#include "editors/widgets/FolderButton.h"
#include "editors/widgets/TextButton.h"
#include "foundation/files/SystemPaths.h"
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTextLabel.h"

using namespace VSTGUI;

namespace
{
// clearBrowser restores noFolderText, and updateIRLabel restores noFileText when nothing is set.
const char noFolderText[] = "No folder selected...";
const char noFileText[] = "Select an IR file...";

// A container painted in one solid colour, used for the header, the footer and the band behind the
// rows.
CViewContainer* makeFilledBox (const CRect& rect, const CColor& fill)
{
    auto* box = new CViewContainer (rect);
    box->setBackgroundColor (fill);
    box->setBackgroundColorDrawStyle (kDrawFilled);
    return box;
}

// Truncated at the head, so a long path or file name keeps its end visible.
CTextLabel* makeFooterLabel (const CRect& rect, const char* text, CHoriTxtAlign align)
{
    auto* label = new CTextLabel (rect, text);
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    label->setFontColor (VeltoEditor::panelText);
    label->setHoriAlign (align);
    label->setTextTruncateMode (CTextLabel::kTruncateHead);
    return label;
}

// The same colour at both ends paints flat; the button keeps its own references, so these are
// released once set.
void setGradients (TextButton* button, const CColor& normal, const CColor& pressed)
{
    CGradient* gradient = CGradient::create (0, 1, normal, normal);
    CGradient* gradientPressed = CGradient::create (0, 1, pressed, pressed);
    button->setGradient (gradient);
    button->setGradientHighlighted (gradientPressed);
    gradient->forget();
    gradientPressed->forget();
}

// When pressed, the step button swaps the panel's two colours between its fill and its title.
TextButton* makeStepButton (const CRect& rect, IControlListener* listener, int tag, const char* title)
{
    auto* button = new TextButton (rect, listener, tag, title);
    button->setFrameColor (VeltoEditor::panelText);
    button->setFrameColorHighlighted (VeltoEditor::panelText);
    setGradients (button, VeltoEditor::panelFill, VeltoEditor::panelText);
    button->setFont (kNormalFont);
    button->setTextColor (VeltoEditor::panelText);
    button->setTextColorHighlighted (VeltoEditor::panelFill);
    return button;
}
}

// setIRFile writes this key and metadataFile reads it; each slot has its own.
String VeltoEditor::metadataKey (int slot)
{
    return String::plusNumber ("IRPath", slot);
}

// Missing, non-string and empty values all give a null File, which callers treat as no choice.
File VeltoEditor::metadataFile (int slot) const
{
    const Variant& value = getMetadata (metadataKey (slot));
    if (! value.isString() || value.getStringRef().isEmpty())
        return File();
    return File (value.getStringRef());
}

// Lays out a 303 by 255 area: header from 0 to 20 with the folder label, list from 21 to 222,
// footer from 223 to 255. Tags step by 4 per slot, so slot 1 gets 2004, 2006 and 2007.
CViewContainer* VeltoEditor::buildListArea (int slot)
{
    Browser& browser = browsers[slot];
    const int tagBase = 4 * slot;
    // The source reads the browser's row vectors, which outlive the views; showRows points it at
    // them again after each fill.
    auto* source = new DataBrowserSource (&browser.rowTexts, &browser.rowKinds, listeners[slot]);

    auto* listArea = new CViewContainer (placeMirrored (slot, 90, 11, 303, 255));
    listArea->setBackgroundColor (kTransparentCColor);
    CViewContainer* header = makeFilledBox (CRect (0, 0, 303, 20), panelFill);
    CViewContainer* footer = makeFilledBox (CRect (0, 223, 303, 255), panelFill);
    listArea->addView (header);
    listArea->addView (footer);
    listArea->addView (makeFilledBox (CRect (0, 21, 303, 222), rowFillAlternate));

    browser.listView = new CDataBrowser (CRect (0, 21, 303, 222), source, 0, 16);
    source->forget();   // the list view holds it now
    browser.listView->setBackgroundColor (panelFill);
    browser.listView->setContainerSize (CRect (0, 0, 303, 201));
    browser.listView->setStyle (CDataBrowser::kVerticalScrollbar | CDataBrowser::kOverlayScrollbars);
    CScrollbar* scrollbar = browser.listView->getVerticalScrollbar();
    scrollbar->setFrameColor (kTransparentCColor);
    scrollbar->setBackgroundColor (kTransparentCColor);
    scrollbar->setScrollerColor (CColor (50, 50, 50, 127));
    listArea->addView (browser.listView);

    browser.folderLabel = makeFooterLabel (CRect (4, 3, 291, 19), noFolderText, kLeftText);
    header->addView (browser.folderLabel);

    footer->addView (makeStepButton (CRect (4, 8, 20, 24), this, previousButtonTag + tagBase, "<"));
    footer->addView (makeStepButton (CRect (22, 8, 38, 24), this, nextButtonTag + tagBase, ">"));
    footer->addView (makeFooterLabel (CRect (36, 1, 82, 31), "IR File: ", kRightText));
    // The label is named from the stored metadata, so a reopened window shows the file chosen
    // earlier.
    const File file = metadataFile (slot);
    SlotPanel& panel = *slotPanels[slot];
    panel.irLabel = makeFooterLabel (CRect (82, 1, 268, 31), file.isNull() ? noFileText : file.getFileName (true).toCString(), kLeftText);
    footer->addView (panel.irLabel);

    auto* folderButton = new FolderButton (CRect (272, 4, 296, 28), this, folderButtonTag + tagBase, nullptr);
    folderButton->lineWidth = 1;
    folderButton->iconColor = panelText;
    folderButton->iconColorPressed = panelFill;
    folderButton->fillColor = panelFill;
    folderButton->fillColorPressed = panelText;
    folderButton->frameColor = panelText;
    folderButton->frameColorPressed = panelText;
    footer->addView (folderButton);
    return listArea;
}

// Reads the disk only when neither the slot's own listing nor the other slot's is current for
// folder, so two slots in one folder share one listing. The returned pointer keeps the listing
// alive even if a slot replaces it.
std::shared_ptr<const VeltoEditor::ResponseFolder> VeltoEditor::listFolder (int slot, const File& folder)
{
    std::shared_ptr<const ResponseFolder>& listing = browsers[slot].listing;
    const std::shared_ptr<const ResponseFolder>& other = browsers[1 - slot].listing;
    if (listing == nullptr || ! listing->isCurrent (folder))
        listing = other != nullptr && other->isCurrent (folder) ? other : std::make_shared<const ResponseFolder> (folder);
    return listing;
}

// Rows are copied into the browser, which the list reads, and folder is recorded even while the
// views are closed. A null select picks the stored file's row.
void VeltoEditor::scanFolder (int slot, const File& folder, const File& select)
{
    Browser& browser = browsers[slot];
    const std::shared_ptr<const ResponseFolder> listing = listFolder (slot, folder);
    browser.rowTexts = listing->getRowTexts();
    browser.rowKinds = listing->getRowKinds();
    showRows (slot, listing->rowOf (select.isNull() ? metadataFile (slot) : select));
    browser.folder = folder;
    if (browser.folderLabel != nullptr)
        browser.folderLabel->setText (folder.getFullPathName().toStdString());
}

// While the window is closed, the rows just wait in the browser. A negative selection, such as the
// one clearBrowser passes, still scrolls to row 0.
void VeltoEditor::showRows (int slot, int selected)
{
    Browser& browser = browsers[slot];
    if (browser.listView == nullptr)
        return;
    static_cast<DataBrowserSource*> (browser.listView->getDelegate())->setRows (&browser.rowTexts, &browser.rowKinds);
    browser.listView->setSelectedRow (selected, false);
    browser.listView->makeRowVisible (std::max (selected, 0));
}

// A null folder makes activateRow ignore double clicks until the next scan.
void VeltoEditor::clearBrowser (int slot)
{
    Browser& browser = browsers[slot];
    browser.rowTexts.clear();
    browser.rowKinds.clear();
    showRows (slot, -1);
    browser.folder = File();
    if (browser.folderLabel != nullptr)
        browser.folderLabel->setText (noFolderText);
}

// ".." lists the parent folder. Any other row is joined to the folder's path: a directory is
// entered, and a file is set unless it already is the current one, so clicking the current file
// loads nothing.
void VeltoEditor::activateRow (int slot, int row)
{
    Browser& browser = browsers[slot];
    if (row < 0 || size_t (row) >= browser.rowTexts.size() || browser.folder.isNull())
        return;
    const std::string& text = browser.rowTexts[size_t (row)];
    if (text == "..")
    {
        scanFolder (slot, browser.folder.getParentDirectory(), File());
        return;
    }
    // File names are bytes, not always UTF-8: the row's bytes name the file as they are.
    const File target (browser.folder.getFullPathName() + "/" + SystemPaths::pathText (text.c_str()));
    if (target.isDirectory())
        scanFolder (slot, target, File());
    else if (target != slotPanels[slot]->irFile)
        setIRFile (slot, target);
}

// Stores file as the shown one even while closed, and resets stepPosition. The label has three
// looks: the placeholder for none, the name for an existing file, and the name with " ?" in red
// for one gone from disk.
void VeltoEditor::updateIRLabel (int slot, const File& file)
{
    SlotPanel& panel = *slotPanels[slot];
    panel.irFile = file;
    browsers[slot].stepPosition = File();
    if (panel.irLabel == nullptr)
        return;
    if (file.isNull() || file.getFullPathName().isEmpty())
    {
        panel.irLabel->setText (noFileText);
        panel.irLabel->setFontColor (panelText);
    }
    else if (file.exists())
    {
        panel.irLabel->setText (file.getFileName (true).toStdString());
        panel.irLabel->setFontColor (panelText);
    }
    else
    {
        panel.irLabel->setText ((file.getFileName (true) + " ?").toStdString());
        panel.irLabel->setFontColor (missingFileText);
    }
}

// On refusal nothing changes; the label and irFile move only after the core accepts.
bool VeltoEditor::setIRFile (int slot, const File& file)
{
    // The core checks the file (a regular file holding WAV or AIFF) and loads it; the browser
    // itself never opens it.
    if (! setMetadata (metadataKey (slot), Variant (file.getFullPathName()), true).success)
    {
        showInvalidFileAlert();
        return false;
    }
    postEvent (Event (AudioApplicationEditor::metadataChanged, AudioApplicationEditor::eventName));
    updateIRLabel (slot, file);
    return true;
}

// Wraps at both ends: of five files, previous from index 0 gives 4 and next from 4 gives 0. Needs
// an existing current file and at least two audio files.
void VeltoEditor::selectIRFile (int slot, int direction)
{
    const File& current = slotPanels[slot]->irFile;
    if (current.isNull() || ! current.exists())
        return;
    const std::shared_ptr<const ResponseFolder> listing = listFolder (slot, current.getParentDirectory());
    const Array<File>& files = listing->getAudioFiles();
    const int n = files.getCount();
    if (n <= 1)
        return;

    // After a refused step the next one goes on from the refused file, not from the current.
    const File& from = browsers[slot].stepPosition.isNull() ? current : browsers[slot].stepPosition;
    int next = files.indexOf (from) + (direction == stepNext ? 1 : -1);
    if (next < 0)
        next += n;
    if (next >= n)
        next -= n;
    const File target = files[next];
    // A refused file becomes the start of the next step: with A, B and C and A current, a refused
    // B makes the next press try C.
    if (setIRFile (slot, target))
        scanFolder (slot, target.getParentDirectory(), target);
    else
        browsers[slot].stepPosition = target;
}

// Without the master's frame no alert appears; the dialog is centred on the master's middle.
void VeltoEditor::showInvalidFileAlert()
{
    CFrame* frame = getMaster() != nullptr ? getMaster()->getFrame() : nullptr;
    if (frame == nullptr)
        return;
    AlertDialogBuilder alert (this, alertOkTag);
    alert.title = "Error";
    alert.setMessage (invalidFileMessage);
    alert.x = int (getMaster()->getWidth() / 2);
    alert.y = int (getMaster()->getHeight() / 2);
    alert.centred = true;
    frame->setModalView (alert.build());
}

// The selector is kept before it runs so onEvent can match it to the slot, and it is released when
// run fails. It opens in the current file's folder only if that file exists.
void VeltoEditor::openFileSelector (int slot)
{
    CFrame* frame = getMaster() != nullptr ? getMaster()->getFrame() : nullptr;
    CNewFileSelector* selector = CNewFileSelector::create (frame, CNewFileSelector::kSelectFile);
    if (selector == nullptr)
        return;
    browsers[slot].selector.adopt (selector);
    selector->addFileExtension ({ "Wave files", "wav", "audio/wav", 0, "?" });
    selector->addFileExtension ({ "AIFF files", "aif", "audio/aiff", 0, "?" });
    selector->addFileExtension ({ "Raw files", "raw", "audio/raw", 0, "?" });
    const File& current = slotPanels[slot]->irFile;
    if (! current.isNull() && current.exists())
        selector->setInitialDirectory (current.getParentDirectory().getFullPathName().toCString());
    selector->setTitle ("Choose An Audio File");
    if (! selector->run (this))
        browsers[slot].selector.reset();
}

// Takes only selector-end events of this GUI editor that carry data, and only for a selector a
// slot still holds; anything else returns false.
bool VeltoEditor::onEvent (Event event)
{
    if (event.getType() != fileSelectorEnded || ! event.hasName (GUIEditor::eventName) || event.getData() == nullptr)
        return false;
    const FileSelectorPayload* payload = event.getData()->getData<FileSelectorPayload>();
    CNewFileSelector* selector = payload != nullptr ? payload->get() : nullptr;
    int slot = 0;
    // slot reaches 2 when no slot holds this selector or the payload had none.
    while (slot < 2 && (selector == nullptr || browsers[slot].selector.get() != selector))
        ++slot;
    if (slot == 2)
        return false;
    // Its end is handled now; the event keeps it alive until the dispatch is over.
    browsers[slot].selector.reset();
    const char* path = selector->getSelectedFile (0);
    // No selected path leaves the slot unchanged.
    if (path == nullptr)
        return false;
    const File file (SystemPaths::pathText (path));
    if (setIRFile (slot, file))
        scanFolder (slot, file.getParentDirectory(), file);
    return true;
}

// Follows metadata changed elsewhere. updateIRLabel stores the new file in irFile, so each change
// is handled on one idle call; an existing file lists its folder, and otherwise the browser
// empties.
void VeltoEditor::onIdle()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        const File file = metadataFile (slot);
        const File& shownFile = slotPanels[slot]->irFile;
        // Both null counts as unchanged, whatever == makes of null files.
        if ((file.isNull() && shownFile.isNull()) || file == shownFile)
            continue;
        updateIRLabel (slot, file);
        if (file.exists())
            scanFolder (slot, file.getParentDirectory(), file);
        else
            clearBrowser (slot);
    }
}
