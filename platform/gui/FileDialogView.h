#pragma once

#include "platform/gui/CViewContainer.h"
#include "platform/gui/FileListNavigation.h"
#include "platform/gui/FolderListing.h"
#include "platform/gui/GenericStringListDataBrowserSource.h"
#include "platform/gui/IControlListener.h"

#include <functional>

namespace VSTGUI
{
class CDataBrowser;
class CTextEdit;
class CTextLabel;
class FileReplaceQuestion;

/**
    The kit's own file dialog, shown as the frame's modal view where the desktop has no dialog
    program: the current folder's path, places (home, documents, the last folder used), the
    folder's list (".." and folders first, files filtered by the request's extensions), a name
    field when saving, and Open or Save and Cancel. Its parts have classes of their own: the
    listing (FolderListing), the list's keys (FileListNavigation), the question before a file is
    replaced (FileReplaceQuestion) and the look (FileDialogLook).

    A double click or Return on a folder enters it, on a file chooses it; Backspace goes to the
    parent folder; the arrows, Home, End and the page keys move in the list; typing the start of
    a name jumps to it; Escape cancels; other keys are not the dialog's. Saving over an existing
    file asks first. A folder that cannot be read shows why instead of its files. Chosen paths
    are the file system's bytes, whatever the screen shows for names that are not UTF-8.
*/
class FileDialogView : public CViewContainer, public IControlListener, private IGenericStringListDataBrowserSourceSelectionChanged
{
public:
    /** The answer: a path, or none when the user cancelled. */
    using Done = std::function<void (bool chosen, const std::string& path)>;

    /** Centred in area (the frame's size), at most 520 by 360. */
    FileDialogView (const FileSelectorRequest& request, const CRect& area, Done done);
    ~FileDialogView() override;

    /** Lists folder; the row of the entry named selectName (when given) becomes the selected one. */
    void showFolder (const std::string& folder, const std::string& selectName = {});
    /** Return, or a double click, on a row. */
    void activateRow (int32 row);
    /** What the Open or Save button does. */
    void confirm();
    void cancel();
    /** Forgets the answer: the dialog will not call it. */
    void detach()                                   { done = nullptr; }

    const std::string& getFolder() const            { return folder; }
    const std::vector<std::string>& getRows() const { return rows; }
    CDataBrowser* getList() const                   { return list; }
    CDataBrowser* getPlaceList() const              { return placeList; }
    CTextEdit* getNameField() const                 { return nameField; }
    /** The line that says why a folder shows no files; empty when it does. */
    std::string getMessage() const;
    /** The question before a file is replaced, while it is asked. */
    FileReplaceQuestion* getConfirmation() const    { return confirmation; }

    int32 onKeyDown (VstKeyCode& keyCode) override;
    void valueChanged (CControl* control) override;

private:
    enum Tag { kChooseTag = 1, kCancelTag };

    void dbSelectionChanged (int32 row, GenericStringListDataBrowserSource* source) override;
    void dbRowDoubleClick (int32 row, GenericStringListDataBrowserSource* source) override;
    void buildViews (const FileSelectorRequest& request);
    void select (int32 row);
    void saveAs (const std::string& name);
    void askToReplace (const std::string& path);
    void closeQuestion();
    void finish (bool chosen, const std::string& path);
    bool saving() const                             { return style == FileSelectorRequest::kSelectSaveFile; }

    FileSelectorRequest::Style style;
    std::vector<CFileExtension> extensions;
    Done done;
    std::string folder;
    FolderListing listing;
    std::vector<std::string> rows;
    std::vector<std::string> placeRows, placePaths;
    CDataBrowser* list = nullptr;
    CDataBrowser* placeList = nullptr;
    CTextLabel* pathLabel = nullptr;
    CTextLabel* messageLabel = nullptr;
    CTextEdit* nameField = nullptr;
    FileReplaceQuestion* confirmation = nullptr;
    // The name field shows a file's readable name; saving under it means that file's own bytes.
    std::string nameShown, nameBytes;
    FileListNavigation navigation;
    bool followingFolder = false;
};

} // namespace VSTGUI
