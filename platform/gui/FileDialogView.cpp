#include "platform/gui/FileDialogView.h"

#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextButton.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/FileDialogPlaces.h"
#include "platform/gui/UTF8Text.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{
namespace
{
constexpr CCoord largestWidth = 520, largestHeight = 360;
const CColor panelColor (36, 36, 36, 255), listColor (24, 24, 24, 255), alternateColor (32, 32, 32, 255),
    selectedColor (51, 102, 204, 255), dimTextColor (170, 170, 170, 255), warningColor (255, 180, 80, 255);

CRect centredIn (const CRect& area)
{
    const CCoord width = std::min (largestWidth, area.getWidth()), height = std::min (largestHeight, area.getHeight());
    const CCoord left = std::floor (area.left + (area.getWidth() - width) / 2);
    const CCoord top = std::floor (area.top + (area.getHeight() - height) / 2);
    return CRect (left, top, left + width, top + height);
}

char folded (char c)
{
    return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c;
}

bool startsWithFolded (const std::string& text, const std::string& start)
{
    return text.size() >= start.size()
        && std::equal (start.begin(), start.end(), text.begin(), [] (char a, char b) { return folded (a) == folded (b); });
}

CTextLabel* makeLabel (const CRect& rect, const std::string& text, CFontRef font, const CColor& color, CHoriTxtAlign align)
{
    auto* label = new CTextLabel (rect, text.c_str());
    label->setFont (font);
    label->setFontColor (color);
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    label->setHoriAlign (align);
    return label;
}

CTextButton* makeButton (const CRect& rect, IControlListener* listener, int32 tag, const char* title)
{
    auto* button = new CTextButton (rect, listener, tag, title);
    CGradient* normal = CGradient::create (0, 1, CColor (60, 60, 60, 255), CColor (30, 30, 30, 255));
    CGradient* pressed = CGradient::create (0, 1, CColor (30, 30, 30, 255), CColor (60, 60, 60, 255));
    button->setGradient (normal);
    button->setGradientHighlighted (pressed);
    normal->forget();
    pressed->forget();
    button->setFont (kNormalFontSmall);
    button->setTextColor (kWhiteCColor);
    button->setTextColorHighlighted (kWhiteCColor);
    button->setFrameColor (kGreyCColor);
    button->setFrameColorHighlighted (kWhiteCColor);
    return button;
}

CDataBrowser* makeList (const CRect& rect, GenericStringListDataBrowserSource* source)
{
    source->setRowHeight (18);
    source->setFont (kNormalFontSmall);
    source->setFontColor (kWhiteCColor);
    source->setSelectionColor (selectedColor);
    source->setRowBackColor (listColor);
    source->setRowAlternateBackColor (alternateColor);
    source->setTextInset (CPoint (6, 0));
    auto* browser = new CDataBrowser (rect, source, CDataBrowser::kVerticalScrollbar | CDataBrowser::kOverlayScrollbars, 10);
    source->forget();
    browser->setBackgroundColor (listColor);
    browser->getVerticalScrollbar()->setFrameColor (kTransparentCColor);
    browser->getVerticalScrollbar()->setBackgroundColor (kTransparentCColor);
    browser->getVerticalScrollbar()->setScrollerColor (CColor (110, 110, 110, 255));
    return browser;
}

// The grey 1-pixel border the editors' dialogs have, over a box of that size.
CViewContainer* makeBorder (CCoord width, CCoord height)
{
    auto* border = new CViewContainer (CRect (0, 0, width, height));
    border->setBackgroundColor (kGreyCColor);
    border->setBackgroundColorDrawStyle (kDrawStroked);
    border->setMouseEnabled (false);
    return border;
}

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

    const CCoord listBottom = h - (saving() ? 76 : 48);
    for (const FileDialogPlaces::Place& place : FileDialogPlaces::current())
    {
        placeRows.push_back (place.label);
        placePaths.push_back (place.path);
    }
    placeList = makeList (CRect (12, 52, 122, listBottom), new GenericStringListDataBrowserSource (&placeRows, this));
    addView (placeList);
    list = makeList (CRect (130, 52, w - 12, listBottom), new GenericStringListDataBrowserSource (&rows, this));
    addView (list);
    messageLabel = makeLabel (CRect (140, 74, w - 22, 92), {}, kNormalFontSmall, warningColor, kLeftText);
    messageLabel->setVisible (false);
    messageLabel->setMouseEnabled (false);
    addView (messageLabel);

    if (saving())
    {
        addView (makeLabel (CRect (12, h - 68, 60, h - 48), "Name", kNormalFontSmall, kWhiteCColor, kLeftText));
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
        if (! selectName.empty() && entry.name == selectName)
            selected = int32 (rows.size());
        rows.push_back (entry.folder && entry.name != ".." ? entry.shown + "/" : entry.shown);
    }
    if (auto* source = dynamic_cast<GenericStringListDataBrowserSource*> (list->getDelegate()))
        source->setStringList (&rows);
    list->makeRowVisible (0);
    select (selected);
    pathLabel->setText (UTF8Text::displayable (folder));
    messageLabel->setVisible (listing.error != 0);
    messageLabel->setText (listing.error != 0 ? "This folder cannot be read (" + std::string (std::strerror (listing.error)) + ")." : "");
    // The place that is the folder shown is marked; that mark must not go there again.
    followingFolder = true;
    const auto place = std::find (placePaths.begin(), placePaths.end(), folder);
    placeList->setSelectedRow (place != placePaths.end() ? int32 (place - placePaths.begin()) : -1);
    followingFolder = false;
    typed.clear();
    invalid();
}

void FileDialogView::select (int32 row)
{
    list->setSelectedRow (row, true);
}

void FileDialogView::dbSelectionChanged (int32 row, GenericStringListDataBrowserSource* source)
{
    if (source == placeList->getDelegate())
    {
        if (! followingFolder && row >= 0 && row < int32 (placePaths.size()))
            showFolder (placePaths[size_t (row)]);
        return;
    }
    if (nameField == nullptr || row < 0 || row >= int32 (listing.entries.size()) || listing.entries[size_t (row)].folder)
        return;
    nameShown = listing.entries[size_t (row)].shown;
    nameBytes = listing.entries[size_t (row)].name;
    nameField->setText (nameShown);
}

void FileDialogView::dbRowDoubleClick (int32 row, GenericStringListDataBrowserSource* source)
{
    if (source == list->getDelegate())
        activateRow (row);
}

void FileDialogView::activateRow (int32 row)
{
    if (row < 0 || row >= int32 (listing.entries.size()))
        return;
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
    pathToReplace = path;
    const CCoord w = getWidth(), h = getHeight();
    confirmation = new CViewContainer (CRect (0, 0, w, h));
    confirmation->setBackgroundColor (CColor (0, 0, 0, 160));
    confirmation->setBackgroundColorDrawStyle (kDrawFilled);
    confirmation->setWantsFocus (true);
    auto* box = new CViewContainer (CRect (w / 2 - 180, h / 2 - 52, w / 2 + 180, h / 2 + 52));
    box->setBackgroundColor (panelColor);
    box->setBackgroundColorDrawStyle (kDrawFilled);
    box->addView (makeBorder (360, 104));
    const std::string name = "\xE2\x80\x9C" + UTF8Text::displayable (FolderListing::nameOf (path)) + "\xE2\x80\x9D already exists.";
    auto* nameLabel = makeLabel (CRect (12, 12, 348, 30), name, kNormalFontSmall, kWhiteCColor, kCenterText);
    nameLabel->setTextTruncateMode (CTextLabel::kTruncateHead);
    box->addView (nameLabel);
    box->addView (makeLabel (CRect (12, 30, 348, 48), "Do you want to replace it?", kNormalFontSmall, kWhiteCColor, kCenterText));
    box->addView (makeButton (CRect (92, 64, 172, 88), this, kReplaceTag, "Replace"));
    box->addView (makeButton (CRect (188, 64, 268, 88), this, kKeepTag, "Cancel"));
    confirmation->addView (box);
    addView (confirmation);
    if (CFrame* owner = getFrame())
        owner->setFocusView (confirmation);
}

void FileDialogView::closeQuestion()
{
    if (confirmation == nullptr)
        return;
    CView* question = confirmation;
    confirmation = nullptr;
    removeView (question, true);
    if (CFrame* owner = getFrame(); owner != nullptr && nameField != nullptr)
        owner->setFocusView (nameField);
}

void FileDialogView::finish (bool chosen, const std::string& path)
{
    if (chosen)
        FileDialogPlaces::setLastFolder (style == FileSelectorRequest::kSelectDirectory ? path : FolderListing::parentOf (path));
    Done answer = std::move (done);
    done = nullptr;
    if (answer)
        answer (chosen, path);
}

std::string FileDialogView::getMessage() const
{
    return messageLabel->isVisible() ? messageLabel->getText() : std::string();
}

void FileDialogView::valueChanged (CControl* control)
{
    // The buttons act on their press.
    if (control->getValue() < control->getMax())
        return;
    SharedPointer<CView> keep (this);
    switch (control->getTag())
    {
        case kChooseTag: confirm(); break;
        case kCancelTag: cancel(); break;
        case kReplaceTag: finish (true, pathToReplace); break;
        case kKeepTag: closeQuestion(); break;
        default: break;
    }
}

void FileDialogView::moveSelection (VirtualKey key)
{
    const int32 count = int32 (rows.size());
    if (count == 0)
        return;
    const int32 current = list->getSelectedRow();
    const int32 page = std::max (1, int32 (list->getHeight() / 18) - 1);
    int32 row = current;
    switch (key)
    {
        case VKEY_UP: row = current < 0 ? 0 : current - 1; break;
        case VKEY_DOWN: row = current < 0 ? 0 : current + 1; break;
        case VKEY_PAGEUP: row = current - page; break;
        case VKEY_PAGEDOWN: row = current + page; break;
        case VKEY_HOME: row = 0; break;
        case VKEY_END: row = count - 1; break;
        default: return;
    }
    select (std::clamp (row, 0, count - 1));
}

void FileDialogView::jumpTo (int32_t character)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTyped > std::chrono::seconds (1))
        typed.clear();
    lastTyped = now;
    typed += UTF8Text::encode (character);
    const int32 count = int32 (rows.size());
    // A first letter looks from the next row on, so that pressing it again goes on to the next name.
    const int32 from = std::max (0, list->getSelectedRow() + (typed.size() == 1 ? 1 : 0));
    for (int32 i = 0; i < count; ++i)
    {
        const int32 row = (from + i) % count;
        if (listing.entries[size_t (row)].name != ".." && startsWithFolded (listing.entries[size_t (row)].shown, typed))
        {
            select (row);
            return;
        }
    }
}

int32 FileDialogView::onKeyDown (VstKeyCode& keyCode)
{
    SharedPointer<CView> keep (this);
    if (confirmation != nullptr)
    {
        if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER)
            finish (true, pathToReplace);
        else if (keyCode.virt == VKEY_ESCAPE)
            closeQuestion();
        return 1;
    }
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
            if (saving() && ! inList)
                confirm();
            else if (style == FileSelectorRequest::kSelectDirectory)
                confirm();
            else
                activateRow (list->getSelectedRow());
            return 1;
        case VKEY_BACK:
            showFolder (FolderListing::parentOf (folder), FolderListing::nameOf (folder));
            return 1;
        case VKEY_TAB:
            if (owner != nullptr && nameField != nullptr)
                owner->setFocusView (inList ? static_cast<CView*> (nameField) : this);
            return 1;
        case VKEY_UP:
        case VKEY_DOWN:
        case VKEY_PAGEUP:
        case VKEY_PAGEDOWN:
        case VKEY_HOME:
        case VKEY_END:
            moveSelection (VirtualKey (keyCode.virt));
            return 1;
        default:
            break;
    }
    const bool command = keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    if (keyCode.virt == VKEY_NONE && ! command && keyCode.character > 0x20 && keyCode.character != 0x7F)
    {
        jumpTo (keyCode.character);
        return 1;
    }
    return -1;
}

} // namespace VSTGUI
