/*
 * A modal panel that lists one folder at a time and ends with either a chosen path or a cancel.
 * showFolder reads a FolderListing and refills the rows, the marked place and the error line.
 * Clicks, double-clicks, buttons and keys lead to activateRow or confirm, which either move to
 * another folder or reach finish. Saving goes through saveAs, which may add the first extension
 * and ask a FileReplaceQuestion first. finish records the last folder and calls done once.
 * Handlers that may end the dialog hold a SharedPointer to this view, so it outlives its own
 * removal.
 */
#include "platform/gui/FileDialogView.h"

#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextButton.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/FileDialogLook.h"
#include "platform/gui/FileDialogPlaces.h"
#include "platform/gui/FileReplaceQuestion.h"
#include "platform/gui/UTF8Text.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{
using namespace FileDialogLook;

namespace
{
constexpr CCoord largestWidth = 520, largestHeight = 360;

CRect centredIn (const CRect& area)
{
    // The panel is at most 520 by 360. In an 800 by 600 area at the origin it sits at left 140,
    // top 120; in a 400 by 300 area it fills the whole area.
    const CCoord width = std::min (largestWidth, area.getWidth()), height = std::min (largestHeight, area.getHeight());
    const CCoord left = std::floor (area.left + (area.getWidth() - width) / 2);
    const CCoord top = std::floor (area.top + (area.getHeight() - height) / 2);
    return CRect (left, top, left + width, top + height);
}

// Two extensions, wav and aif, described as "Audio" give "Audio (*.wav, *.aif)"; with no
// description, just the patterns; with no extensions, "All files".
std::string filterText (const std::vector<CFileExtension>& extensions)
{
    if (extensions.empty())
        return "All files";
    std::string patterns;
    for (const CFileExtension& extension : extensions)
        patterns += (patterns.empty() ? "*." : ", *.") + extension.extension;
    const std::string& description = extensions.front().description;
    return description.empty() ? patterns : description + " (" + patterns + ")";
}
}

FileDialogView::FileDialogView (const FileSelectorRequest& request, const CRect& area, Done whenDone)
    : CViewContainer (centredIn (area)), style (request.style), extensions (request.extensions), done (std::move (whenDone))
{
    setBackgroundColor (panelColor);
    setBackgroundColorDrawStyle (kDrawFilled);
    setWantsFocus (true);
    buildViews (request);

    // The folder asked for, else the last one used, the documents folder, home, the root.
    std::vector<std::string> starts { request.initialDirectory };
    const std::vector<FileDialogPlaces::Place> places = FileDialogPlaces::current();
    // The places are added in reverse, so the last folder is tried before documents and documents
    // before home.
    for (auto place = places.rbegin(); place != places.rend(); ++place)
        starts.push_back (place->path);
    starts.push_back ("/");
    showFolder (*std::find_if (starts.begin(), starts.end(), [] (const std::string& path) {
        return ! path.empty() && FolderListing::isFolder (path);
    }));
    if (nameField != nullptr)
        nameField->setText (request.defaultSaveName);
}

FileDialogView::~FileDialogView() = default;

void FileDialogView::buildViews (const FileSelectorRequest& request)
{
    const CCoord w = getWidth(), h = getHeight();
    addView (makeBorder (w, h));

    const std::string title = ! request.title.empty() ? request.title : saving() ? "Save File" : "Open File";
    addView (makeLabel (CRect (0, 6, w, 22), title, kNormalFont, kWhiteCColor, kCenterText));
    pathLabel = makeLabel (CRect (12, 28, w - 12, 46), {}, kNormalFontSmall, dimTextColor, kLeftText);
    pathLabel->setBackColor (listColor);
    pathLabel->setTextInset (CPoint (6, 0));
    pathLabel->setTextTruncateMode (CTextLabel::kTruncateHead);
    addView (pathLabel);

    // When saving, 76 pixels are left under the lists for the name row and the buttons; otherwise
    // 48 for the buttons alone.
    const CCoord listBottom = h - (saving() ? 76 : 48);
    for (const FileDialogPlaces::Place& place : FileDialogPlaces::current())
    {
        // placeRows and placePaths share an index. The list sources are given the addresses of
        // placeRows and rows, so these members must live as long as the lists.
        placeRows.push_back (place.label);
        placePaths.push_back (place.path);
    }
    placeList = makeList (CRect (12, 52, 122, listBottom), new GenericStringListDataBrowserSource (&placeRows, this));
    addView (placeList);
    list = makeList (CRect (130, 52, w - 12, listBottom), new GenericStringListDataBrowserSource (&rows, this));
    addView (list);
    // The message sits over the top of the file list and stays hidden unless the folder cannot be
    // read.
    messageLabel = makeLabel (CRect (140, 74, w - 22, 92), {}, kNormalFontSmall, warningColor, kLeftText);
    messageLabel->setVisible (false);
    messageLabel->setMouseEnabled (false);
    addView (messageLabel);

    if (saving())
    {
        addView (makeLabel (CRect (12, h - 68, 60, h - 48), "Name", kNormalFontSmall, kWhiteCColor, kLeftText));
        // The name field exists only when saving; other code tests it for null to tell which case
        // applies.
        nameField = new CTextEdit (CRect (64, h - 68, w - 12, h - 48), nullptr, 0, "");
        nameField->setFont (kNormalFontSmall);
        nameField->setHoriAlign (kLeftText);
        nameField->setTextInset (CPoint (4, 0));
        nameField->setBackColor (kBlackCColor);
        nameField->setFrameColor (kGreyCColor);
        addView (nameField);
    }
    addView (makeLabel (CRect (12, h - 38, w - 200, h - 14), style == FileSelectorRequest::kSelectDirectory ? "Folders" : filterText (extensions),
                        kNormalFontSmall, dimTextColor, kLeftText));
    const char* choose = saving() ? "Save" : style == FileSelectorRequest::kSelectDirectory ? "Choose" : "Open";
    addView (makeButton (CRect (w - 184, h - 38, w - 100, h - 14), this, kChooseTag, choose));
    addView (makeButton (CRect (w - 92, h - 38, w - 12, h - 14), this, kCancelTag, "Cancel"));
}

void FileDialogView::showFolder (const std::string& newFolder, const std::string& selectName)
{
    folder = newFolder;
    listing = FolderListing::read (folder, extensions, style != FileSelectorRequest::kSelectDirectory);
    rows.clear();
    int32 selected = -1;
    for (const FolderListing::Entry& entry : listing.entries)
    {
        // selectName picks the row to select. Going up passes the name of the folder just left, so
        // that folder is selected in its parent.
        if (! selectName.empty() && entry.name == selectName)
            selected = int32 (rows.size());
        // Folders are shown with a trailing slash, except "..".
        rows.push_back (entry.folder && entry.name != ".." ? entry.shown + "/" : entry.shown);
    }
    if (auto* source = dynamic_cast<GenericStringListDataBrowserSource*> (list->getDelegate()))
        source->setStringList (&rows);
    // The list scrolls to the top; select (-1) leaves no row selected.
    list->makeRowVisible (0);
    select (selected);
    pathLabel->setText (UTF8Text::displayable (folder));
    messageLabel->setVisible (listing.error != 0);
    // The reason comes from strerror, for example "(Permission denied)".
    messageLabel->setText (listing.error != 0 ? "This folder cannot be read (" + std::string (std::strerror (listing.error)) + ")." : "");
    // The place that is the folder shown is marked; that mark must not go there again.
    followingFolder = true;
    const auto place = std::find (placePaths.begin(), placePaths.end(), folder);
    placeList->setSelectedRow (place != placePaths.end() ? int32 (place - placePaths.begin()) : -1);
    followingFolder = false;
    // Typing to select starts over in each new folder.
    navigation.forgetTyping();
    invalid();
}

void FileDialogView::select (int32 row)
{
    list->setSelectedRow (row, true);
}

void FileDialogView::dbSelectionChanged (int32 row, GenericStringListDataBrowserSource* source)
{
    // Both lists share this delegate, and the source tells them apart.
    if (source == placeList->getDelegate())
    {
        if (! followingFolder && row >= 0 && row < int32 (placePaths.size()))
            showFolder (placePaths[size_t (row)]);
        return;
    }
    // Only a save dialog, and only a file row, fills the name field.
    if (nameField == nullptr || row < 0 || row >= int32 (listing.entries.size()) || listing.entries[size_t (row)].folder)
        return;
    // Both the shown text and the raw name are kept, so an unchanged name is saved with its
    // original bytes.
    nameShown = listing.entries[size_t (row)].shown;
    nameBytes = listing.entries[size_t (row)].name;
    nameField->setText (nameShown);
}

void FileDialogView::dbRowDoubleClick (int32 row, GenericStringListDataBrowserSource* source)
{
    if (source == list->getDelegate())
        activateRow (row);
}

// ".." goes to the parent with the folder just left selected, a folder row opens that folder, and
// a file row is saved over or opened.
void FileDialogView::activateRow (int32 row)
{
    if (row < 0 || row >= int32 (listing.entries.size()))
        return;
    // The entry is copied because showFolder replaces listing while it is in use.
    const FolderListing::Entry entry = listing.entries[size_t (row)];
    if (entry.name == "..")
        showFolder (FolderListing::parentOf (folder), FolderListing::nameOf (folder));
    else if (entry.folder)
        showFolder (FolderListing::join (folder, entry.name));
    else if (saving())
        saveAs (entry.name);
    else
        finish (true, FolderListing::join (folder, entry.name));
}

void FileDialogView::confirm()
{
    const int32 row = list->getSelectedRow();
    if (style == FileSelectorRequest::kSelectDirectory)
    {
        // In folder mode, the selected subfolder is chosen, or the shown folder when no row or
        // ".." is selected.
        const bool intoRow = row >= 0 && row < int32 (listing.entries.size()) && listing.entries[size_t (row)].name != "..";
        finish (true, intoRow ? FolderListing::join (folder, listing.entries[size_t (row)].name) : folder);
    }
    else if (saving())
    {
        const std::string& name = nameField->getText();
        if (! name.empty())
            saveAs (name == nameShown ? nameBytes : name);
    }
    else
        activateRow (row);
}

void FileDialogView::cancel()
{
    finish (false, {});
}

void FileDialogView::saveAs (const std::string& name)
{
    // A name starting with "/" is used as typed. A name that turns out to be a folder opens that
    // folder and clears the field. "bank" with wav first in the filter becomes "bank.wav".
    std::string path = name[0] == '/' ? name : FolderListing::join (folder, name);
    if (FolderListing::isFolder (path))
    {
        showFolder (path);
        nameField->setText ({});
        return;
    }
    if (! extensions.empty() && ! FolderListing::matches (FolderListing::nameOf (path), extensions))
        path += "." + extensions.front().extension;
    if (FolderListing::exists (path))
        askToReplace (path);
    else
        finish (true, path);
}

void FileDialogView::askToReplace (const std::string& path)
{
    closeQuestion();
    // path is captured by value. keep holds this view, since finish may lead to it being taken off
    // the frame while the question still runs.
    confirmation = new FileReplaceQuestion (getViewSize(), path, [this, path] (bool replace) {
        SharedPointer<CView> keep (this);
        if (replace)
            finish (true, path);
        else
            closeQuestion();
    });
    addView (confirmation);
    // The focus moves to the question, so its keys reach it.
    if (CFrame* owner = getFrame())
        owner->setFocusView (confirmation);
}

void FileDialogView::closeQuestion()
{
    if (confirmation == nullptr)
        return;
    CView* question = confirmation;
    // Cleared before removeView, so a close reached again during removal returns at once.
    confirmation = nullptr;
    removeView (question, true);
    if (CFrame* owner = getFrame(); owner != nullptr && nameField != nullptr)
        owner->setFocusView (nameField);
}

void FileDialogView::finish (bool chosen, const std::string& path)
{
    // The last folder is the chosen folder itself in folder mode, otherwise the parent of the
    // chosen file.
    if (chosen)
        FileDialogPlaces::setLastFolder (style == FileSelectorRequest::kSelectDirectory ? path : FolderListing::parentOf (path));
    // done is moved out and cleared, so only the first finish reaches the caller.
    Done answer = std::move (done);
    done = nullptr;
    if (answer)
        answer (chosen, path);
}

std::string FileDialogView::getMessage() const
{
    // Empty while the error line is hidden.
    return messageLabel->isVisible() ? messageLabel->getText() : std::string();
}

void FileDialogView::valueChanged (CControl* control)
{
    // The buttons act on their press.
    if (control->getValue() < control->getMax())
        return;
    // confirm and cancel can lead to this view being removed, so it is held until the switch ends.
    SharedPointer<CView> keep (this);
    switch (control->getTag())
    {
        case kChooseTag: confirm(); break;
        case kCancelTag: cancel(); break;
        default: break;
    }
}

int32 FileDialogView::onKeyDown (VstKeyCode& keyCode)
{
    // While the question is asked, the list behind it takes no keys.
    if (confirmation != nullptr)
        return -1;
    SharedPointer<CView> keep (this);
    CFrame* owner = getFrame();
    // Keys the name field lets pass arrive here with the focus elsewhere; the list's keys with it here.
    const bool inList = owner == nullptr || owner->getFocusView() == this;
    switch (keyCode.virt)
    {
        case VKEY_ESCAPE:
            cancel();
            return 1;
        case VKEY_RETURN:
        case VKEY_ENTER:
            // Return in the name field saves under the typed name. In the list it acts on the
            // selected row, except in folder mode, where it chooses.
            if (saving() && ! inList)
                confirm();
            else if (style == FileSelectorRequest::kSelectDirectory)
                confirm();
            else
                activateRow (list->getSelectedRow());
            return 1;
        case VKEY_BACK:
            // Backspace goes to the parent folder, selecting the folder just left.
            showFolder (FolderListing::parentOf (folder), FolderListing::nameOf (folder));
            return 1;
        case VKEY_TAB:
            if (owner != nullptr && nameField != nullptr)
                owner->setFocusView (inList ? static_cast<CView*> (nameField) : this);
            return 1;
        default:
            break;
    }
    // A page is the number of visible 18-pixel rows minus one, and at least 1: a 250-pixel list
    // has 13 rows, so a page is 12.
    const int32 page = std::max (1, int32 (list->getHeight() / 18) - 1);
    if (const auto row = FileListNavigation::rowAfterMove (keyCode.virt, list->getSelectedRow(), int32 (rows.size()), page))
    {
        select (*row);
        return 1;
    }
    const bool command = keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    // Printable characters typed without Control or Alt go to type-to-select. They count as
    // handled even when no row matches.
    if (keyCode.virt == VKEY_NONE && ! command && keyCode.character > 0x20 && keyCode.character != 0x7F)
    {
        if (const auto row = navigation.rowAfterTyping (keyCode.character, FileListNavigation::Clock::now(),
                                                        list->getSelectedRow(), listing.entries))
            select (*row);
        return 1;
    }
    // Any other key is left unhandled for the frame to pass on.
    return -1;
}

} // namespace VSTGUI
