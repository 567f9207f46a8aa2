#pragma once

#include "containers/Array.h"
#include "containers/ObjectAllocator.h"
#include "containers/OwnedPointersArray.h"
#include "editors/framework/AudioProcessorEditor.h"
#include "foundation/files/File.h"
#include "platform/gui/CBaseObject.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/GUITypes.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI
{
class CDataBrowser;
class CTextLabel;
class CView;
class CViewContainer;
}

/**
    The product's own panel inside the standard frame: the controls of both impulse-response
    slots side by side (slot 1 mirrored), the balance and room knobs between them, a value box
    for every continuous control, and per slot a browser of the impulse-response files of the
    current file's folder.

    Control tags are the processing graph's parameter indices (0 to 17); the master turns them
    into the core's parameters through the binder given with addSlave. The panel's own buttons
    carry tags outside that table: the alert's OK (1000), and per slot s the folder button
    (2000 + 4s), ">" (2002 + 4s) and "<" (2003 + 4s).

    Rows, kinds and folder of each list, the running file selectors and the routing mode seen
    last outlive the window; the views exist only while the editor is open.
*/
class VeltoEditor : public AudioProcessorEditor
{
public:
    class SlotPanel;
    class BrowserListener;
    class DataBrowserSource;
    class ResponseFolder;

    static constexpr int controlCount = 18;
    static constexpr int panelWidth = 888, panelHeight = 439;
    static constexpr int balanceTag = 16, roomTag = 17;
    static constexpr int alertOkTag = 1000;
    static constexpr int folderButtonTag = 2000, nextButtonTag = 2002, previousButtonTag = 2003;
    enum RowKind { fileRow = 0, folderRow = 1 };
    enum StepDirection { stepNext = 0, stepPrevious = 1 };

    static constexpr VSTGUI::CColor panelText { 70, 77, 79, 255 };
    static constexpr VSTGUI::CColor panelFill { 179, 205, 220, 255 };
    static constexpr VSTGUI::CColor rowFillAlternate { 206, 228, 238, 255 };
    static constexpr VSTGUI::CColor selectionFill { 121, 180, 215, 255 };
    static constexpr VSTGUI::CColor selectionFillUnfocused { 121, 180, 215, 200 };
    static constexpr VSTGUI::CColor missingFileText { 220, 0, 0, 255 };

    static const char invalidFileMessage[];

    /** Without master, binder or tag: the frame attaches it with addSlave. */
    VeltoEditor();
    ~VeltoEditor() override;

    void createContents() override;

    /** The slot's container, with every view of the slot, at (x, y) of the panel. */
    VSTGUI::CViewContainer* buildSlotPanel (int slot, VSTGUI::CCoord x, VSTGUI::CCoord y);
    /** Writes one value box of a slot: 0 gain, 1 high pass, 2 low pass, 3 resonance, 4 delay,
        5 panning. */
    void formatValue (int slot, int kind);
    /** The text of a value box for a plain value (kinds as for formatValue). */
    static String valueText (int kind, float plainValue);
    /** The balance box's text for a normalised value. */
    static String balanceText (float normalisedValue);
    /** A rectangle of slot 0's coordinates, mirrored about the slot's centre line for slot 1. */
    static VSTGUI::CRect placeMirrored (int slot, VSTGUI::CCoord left, VSTGUI::CCoord top, VSTGUI::CCoord width,
                                        VSTGUI::CCoord height);
    static VSTGUI::CRect centreMirrored (int slot, VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CCoord width,
                                         VSTGUI::CCoord height);
    /** Removes the alert, or any other modal view of the frame. */
    void closeAlert();

    // The browser.
    /** Fills the slot's list with folder and selects select's row (the metadata file's when
        select is null). The folder is read only when it is not the one listed last or changed. */
    void scanFolder (int slot, const File& folder, const File& select);
    /** A double click on a row: enters a folder or sets a file. */
    void activateRow (int slot, int row);
    void clearBrowser (int slot);
    void updateIRLabel (int slot, const File& file);
    /** The step buttons: the next or previous audio file of the current file's folder. */
    void selectIRFile (int slot, int direction);
    void showInvalidFileAlert();

    // What tests and the frame read of the open panel.
    SlotPanel& getSlotPanel (int slot) const        { return *slotPanels[size_t (slot)]; }
    const std::vector<std::string>& getRowTexts (int slot) const   { return browsers[slot].rowTexts; }
    const std::vector<int>& getRowKinds (int slot) const           { return browsers[slot].rowKinds; }
    const File& getCurrentFolder (int slot) const   { return browsers[slot].folder; }
    VSTGUI::CDataBrowser* getListView (int slot) const             { return browsers[slot].listView; }
    VSTGUI::CTextLabel* getFolderLabel (int slot) const            { return browsers[slot].folderLabel; }
    VSTGUI::CView* getBalanceKnob() const           { return balanceKnob; }
    VSTGUI::CTextLabel* getBalanceValueBox() const  { return balanceValueBox; }
    VSTGUI::CTextLabel* getRoomValueBox() const     { return roomValueBox; }

protected:
    void afterValueChanged (int tag, float value) override;
    void onRoutingModeChanged (int mode) override;
    bool onEvent (Event event) override;
    void onIdle() override;
    void onClose() override;

private:
    /** What a slot's browser keeps; the view pointers only while open. */
    struct Browser
    {
        std::vector<std::string> rowTexts;
        std::vector<int> rowKinds;
        File folder;
        /** The folder listed last, read again only once it changed; shared with the other
            slot while both show the same folder. */
        std::shared_ptr<const ResponseFolder> listing;
        /** Kept until its end message is handled, so no later selector can take its address. */
        VSTGUI::SharedPointer<VSTGUI::CNewFileSelector> selector;
        /** Where the next step starts when the file stepped to last was refused. */
        File stepPosition;
        VSTGUI::CDataBrowser* listView = nullptr;
        VSTGUI::CTextLabel* folderLabel = nullptr;
    };

    VSTGUI::CViewContainer* buildListArea (int slot);
    void addSlotControls (int slot, VSTGUI::CViewContainer* container);
    void openFileSelector (int slot);
    /** Asks the core to take file for the slot; false (after the alert) when it refuses. */
    bool setIRFile (int slot, const File& file);
    File metadataFile (int slot) const;
    static String metadataKey (int slot);
    void showRows (int slot, int selected);
    /** What folder holds: the slot's last listing, or the other slot's, while it is current. */
    std::shared_ptr<const ResponseFolder> listFolder (int slot, const File& folder);
    void forgetViews();

    Browser browsers[2];
    std::unique_ptr<SlotPanel> slotPanels[2];
    OwnedPointersArray<BrowserListener, ObjectAllocator> listeners;
    VSTGUI::CView* balanceKnob = nullptr;
    VSTGUI::CTextLabel* balanceValueBox = nullptr;
    VSTGUI::CTextLabel* roomValueBox = nullptr;
};
