/*
 * Runs a file dialog without blocking. create picks a desktop backend when one can be made, else
 * the kit's own dialog. run starts it, holds a reference to the selector and registers it with the
 * frame. The backend's answer, or cancel, undoes both; a desktop backend that fails is swapped for
 * the kit's dialog once, on start or later.
 */
#include "platform/gui/CNewFileSelector.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/FileDialogBackend.h"

namespace VSTGUI
{
const IdStringPtr CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

CNewFileSelector* CNewFileSelector::create (CFrame* frame, Style style)
{
    if (frame == nullptr)
        return nullptr;
    IFileSelectorBackend* backend = IFileSelectorBackend::create();
    auto* selector = new CNewFileSelector (frame, style, backend != nullptr ? backend : new FileDialogBackend (frame));
    // Marks that the kit's own dialog is already in use, so fallBack will not swap it again.
    selector->ownDialog = backend == nullptr;
    return selector;
}

CNewFileSelector::CNewFileSelector (CFrame* owner, Style style, IFileSelectorBackend* dialogBackend)
    : frame (owner), backend (dialogBackend)
{
    request.style = style;
}

CNewFileSelector::~CNewFileSelector()
{
    backend->cancel();
}

void CNewFileSelector::setDefaultExtension (const CFileExtension& extension)
{
    // The default extension goes first, ahead of any added before it.
    request.extensions.insert (request.extensions.begin(), extension);
}

bool CNewFileSelector::run (CBaseObject* runDelegate)
{
    if (running || frame == nullptr || frame->getRunLoop() == nullptr)
        return false;
    hasSelection = false;
    selectedFile.clear();
    // A failed start is retried once with the kit's dialog; when that dialog is already the one
    // that failed, run returns false.
    if (! startBackend() && ! (fallBack() && startBackend()))
        return false;
    delegate = runDelegate;
    running = true;
    // This reference keeps the selector alive while running; answered or cancel releases it.
    remember();
    frame->addFileSelector (this);
    return true;
}

bool CNewFileSelector::startBackend()
{
    return backend->start (request, *frame->getRunLoop(),
                           [this] (IFileSelectorBackend::Outcome outcome, const std::string& path) { answered (outcome, path); });
}

bool CNewFileSelector::fallBack()
{
    if (ownDialog)
        return false;
    backend->cancel();
    // The failed backend may be the caller (its answer brought us here): it goes when we do.
    retiredBackend = std::move (backend);
    backend.reset (new FileDialogBackend (frame));
    ownDialog = true;
    return true;
}

void CNewFileSelector::cancel()
{
    if (! running)
        return;
    backend->cancel();
    running = false;
    delegate = nullptr;
    if (frame != nullptr)
        frame->removeFileSelector (this);
    forget();
}

void CNewFileSelector::answered (IFileSelectorBackend::Outcome outcome, const std::string& path)
{
    // Holds the selector until this method returns, since the forget below may drop the last
    // reference.
    SharedPointer<CNewFileSelector> keep (this);
    // A dialog program that showed nothing hands over to the kit's own dialog; the user is still choosing.
    if (outcome == IFileSelectorBackend::Outcome::kFailed && fallBack() && startBackend())
        return;
    hasSelection = outcome == IFileSelectorBackend::Outcome::kChosen;
    selectedFile = hasSelection ? path : std::string();
    // Running is cleared and the delegate taken before notifying, so the delegate may call run
    // again from inside notify.
    running = false;
    frame->removeFileSelector (this);
    forget();
    CBaseObject* target = delegate;
    delegate = nullptr;
    if (target != nullptr)
        target->notify (this, kSelectEndMessage);
}

const char* CNewFileSelector::getSelectedFile (uint32 index) const
{
    // Only index 0 exists, and only after a choice; run clears the text, which ends the pointer's
    // use.
    return hasSelection && index == 0 ? selectedFile.c_str() : nullptr;
}

} // namespace VSTGUI
