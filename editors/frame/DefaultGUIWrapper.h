#pragma once

#include "editors/frame/TextInputDialogValueHolder.h"
#include "editors/framework/AudioApplicationEditor.h"
#include "editors/widgets/OptionMenu.h"
#include "editors/widgets/TextButton.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTextEdit.h"

class ViewContainer;

/**
    The standard plug-in frame: the top-level editor that draws everything around the product's
    own panel. A top bar holds the bank, preset and settings commands, a bottom bar the version,
    the level knobs and the routing menu; two value labels float under the knobs while they are
    dragged, and an About overlay covers the whole window on demand. The product panel is a
    slave opened in the content area.

    It knows the product only through its binder (tag 0 input level, 1 output level, 2
    oversampling, 3 routing) and the core's program, bank, undo and state services. The command
    tags 6000 to 6017 are outside the control table: buttons report them and
    commandValueChanged runs them. View pointers are valid only while the frame is open.
*/
class DefaultGUIWrapper : public AudioApplicationEditor
{
public:
    enum Command
    {
        loadBankCommand = 6000,
        saveBankCommand,
        presetMenuCommand,
        addPresetCommand,
        removePresetCommand,
        revertCommand,
        storeCommand,
        bankNameCommand,
        renameCommand,
        copyCommand,
        pasteCommand,
        undoCommand,
        redoCommand,
        aboutCommand,
        audioSettingsCommand,
        alertOkCommand,
        renameOkCommand,
        renameCancelCommand
    };

    /** The core is borrowed (the application owns both); the binder is a process-wide one. */
    DefaultGUIWrapper (AudioApplicationCore* core, ParameterBinder* binder, double contentWidth, double contentHeight,
                       double margin);
    ~DefaultGUIWrapper() override;

    void createContents (VSTGUI::CFrame* window) override;

    /** Lists the bank's programs (a modified one with "*"), shows the current one and the bank's
        name, and enables "-" only when there is a program to spare. */
    void refreshPresetMenu();
    void updateInputValueLabel (float value);
    void updateOutputValueLabel (float value);
    /** The bound parameter's entries, or one disabled "N.A." entry for an unbound tag. */
    void fillOptionMenu (VSTGUI::COptionMenu* menu, int tag);
    void fillMenuFromParameter (VSTGUI::COptionMenu* menu, const GenericParameter<float>* parameter);
    /** A grey "|" 3 wide and 18 high at (x, y). */
    VSTGUI::CTextLabel* makeSeparator (bool visible, double x, double y) const;
    /** Attaches a slave horizontally centred at the top of the frame, with slave tag 0. */
    void addSlaveCentred (GUIEditorSlave* slave, ParameterBinder* slaveBinder);
    bool isTagBound (int tag) const;

    void loadBankDialog();
    void saveBankDialog();

protected:
    void onSlaveEndEdit (GUIEditorSlave* slave, int tag) override;
    void onSlaveEvent (GUIEditorSlave* slave, Event event) override;
    void onBeginEdit (int tag) override;
    void onEndEdit (int tag) override;
    void afterValueChanged (int tag, float value) override;
    void onIdle() override;
    void onClose() override;
    void onControlsCleared() override;
    void onControlValueSet (int tag, float value) override;
    bool onEvent (Event event) override;

    /** Tags 0 and 1 update their value label, 6000 to 6017 run their command. */
    void commandValueChanged (int tag, float value);

private:
    void buildTopBar (ViewContainer* inset);
    void buildBottomBar (ViewContainer* inset, VSTGUI::CControl* made[4]);
    void buildAboutOverlay (VSTGUI::CFrame* window);
    bool hostReportsAudioDevices() const;
    void updateValueLabel (VSTGUI::CTextLabel* label, int tag, float value);
    void fadeValueLabel (VSTGUI::CTextLabel* label, int tag);
    void addPreset();
    void removePreset();
    void openRenameDialog();
    void applyRename();
    void toggleAbout();
    void showAlert (const char* message);
    void openAudioSettings();
    void closeModalView();
    bool handleSelectorEnd (const VSTGUI::CNewFileSelector& selector);
    void startBankSelector (VSTGUI::CNewFileSelector::Style style);

    VSTGUI::CRect frameRect;
    VSTGUI::CTextLabel* inputValueLabel = nullptr;
    VSTGUI::CTextLabel* outputValueLabel = nullptr;
    VSTGUI::CViewContainer* aboutOverlay = nullptr;
    VSTGUI::CViewContainer* aboutTextBlock = nullptr;
    double margin;
    VSTGUI::CRect contentArea;
    OptionMenu* presetMenu = nullptr;
    // Kept until their end message has been handled, so that no other selector can take over a
    // freed address and be mistaken for one of these.
    VSTGUI::SharedPointer<VSTGUI::CNewFileSelector> loadSelector, saveSelector;
    VSTGUI::CTextEdit* bankNameField = nullptr;
    TextButton* renameButton = nullptr;
    TextButton* removeButton = nullptr;
    TextButton* addButton = nullptr;
    TextButton* revertButton = nullptr;
    TextButton* storeButton = nullptr;
    TextButton* copyButton = nullptr;
    TextButton* pasteButton = nullptr;
    TextButton* undoButton = nullptr;
    TextButton* redoButton = nullptr;
    TextInputDialogValueHolder renameValue;
    String aboutText;
    int aboutLineCount = 0;
};
