/*
 * Shows a FileDialogView as the frame's modal view and passes its end to the stored answer. The
 * view's callback leads to finish; both finish and cancel go through close, which takes the view
 * off the frame before any answer is called. cancel clears the answer first, so a cancelled dialog
 * reports nothing.
 */
#include "platform/gui/FileDialogBackend.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/FileDialogView.h"

namespace VSTGUI
{
FileDialogBackend::FileDialogBackend (CFrame* owner) : frame (owner)
{
}

FileDialogBackend::~FileDialogBackend()
{
    cancel();
}

bool FileDialogBackend::start (const FileSelectorRequest& request, IRunLoop&, Answer whenDone)
{
    // Refused without a frame, while a dialog is already shown, or while the frame holds another
    // modal view.
    if (frame == nullptr || dialog || frame->getModalView() != nullptr)
        return false;
    auto* view = new FileDialogView (request, frame->getViewSize(),
                                     [this] (bool chosen, const std::string& path) { finish (chosen, path); });
    dialog.reset (view);
    if (! frame->setModalView (view))
    {
        // If the frame refuses the view, dropping the only reference to it leaves nothing behind,
        // and no answer is stored.
        dialog.reset();
        return false;
    }
    answer = std::move (whenDone);
    return true;
}

void FileDialogBackend::finish (bool chosen, const std::string& path)
{
    close();
    Answer done = std::move (answer);
    answer = nullptr;
    if (done)
        done (chosen ? Outcome::kChosen : Outcome::kCancelled, path);
}

void FileDialogBackend::cancel()
{
    answer = nullptr;
    close();
}

void FileDialogBackend::close()
{
    // After the frame has closed (and cancelled us) there is no dialog and the frame is not touched.
    if (! dialog)
        return;
    // The local reference keeps the view alive through removeView. dialog is cleared first, so a
    // close reached again during removal returns at once.
    SharedPointer<FileDialogView> view = dialog;
    dialog.reset();
    view->detach();
    if (frame->getModalView() == view.get())
        frame->removeView (view.get(), true);
}

} // namespace VSTGUI
