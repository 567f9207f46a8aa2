#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/IFileSelectorBackend.h"

#include <memory>

namespace VSTGUI
{
class CFrame;

/**
    Lets the user pick one file to open or save, or a folder, without blocking: run returns at
    once and, when the user is done, the selector sends "CNewFileSelector Select End Message" to
    its delegate with itself as sender; its selected file is null when the user cancelled.

    The dialog is the desktop's own where a dialog program (zenity or kdialog) is found and
    starts; otherwise, or when it fails, the kit's own dialog opens as the frame's modal view.

    The delegate is not owned: closing the frame cancels a running selector, and a cancelled
    selector never calls its delegate. A running selector keeps itself alive, so its creator may
    let go of it after run.
*/
class CNewFileSelector : public CBaseObject
{
public:
    using Style = FileSelectorRequest::Style;
    static constexpr Style kSelectFile = FileSelectorRequest::kSelectFile;
    static constexpr Style kSelectSaveFile = FileSelectorRequest::kSelectSaveFile;
    static constexpr Style kSelectDirectory = FileSelectorRequest::kSelectDirectory;
    static const IdStringPtr kSelectEndMessage;

    /** Null when the frame is null. */
    static CNewFileSelector* create (CFrame* frame, Style style = kSelectFile);
    ~CNewFileSelector() override;

    void setTitle (const char* title)               { request.title = title ? title : ""; }
    void setDefaultSaveName (const char* name)      { request.defaultSaveName = name ? name : ""; }
    void setInitialDirectory (const char* path)     { request.initialDirectory = path ? path : ""; }
    void addFileExtension (const CFileExtension& extension) { request.extensions.push_back (extension); }
    void setDefaultExtension (const CFileExtension& extension);

    /** Starts the dialog; false when it cannot start or is already running. */
    bool run (CBaseObject* delegate);
    /** Stops a running dialog; the delegate hears nothing. */
    void cancel();
    bool isRunning() const                          { return running; }

    int32 getNumSelectedFiles() const               { return hasSelection ? 1 : 0; }
    /** The chosen path, or null when there is none. */
    const char* getSelectedFile (uint32 index) const;

private:
    CNewFileSelector (CFrame* frame, Style style, IFileSelectorBackend* backend);
    bool startBackend();
    void answered (IFileSelectorBackend::Outcome outcome, const std::string& path);
    /** Puts the kit's own dialog in place of a backend that cannot show one; false when it is already there. */
    bool fallBack();

    CFrame* frame;
    FileSelectorRequest request;
    std::unique_ptr<IFileSelectorBackend> backend, retiredBackend;
    CBaseObject* delegate = nullptr;
    bool running = false;
    bool ownDialog = false;
    bool hasSelection = false;
    std::string selectedFile;
};

} // namespace VSTGUI
