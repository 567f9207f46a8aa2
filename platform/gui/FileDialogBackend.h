#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/IFileSelectorBackend.h"

namespace VSTGUI
{
class CFrame;
class FileDialogView;

/**
    Shows the kit's own file dialog (FileDialogView) as the frame's modal view: what a file
    selector falls back on where the desktop has no dialog program, or it will not start. It
    cannot start while the frame shows another modal view. The dialog leaves the frame before
    the answer is given, so that the answer may open a modal view of its own (an error alert).
*/
class FileDialogBackend : public IFileSelectorBackend
{
public:
    explicit FileDialogBackend (CFrame* frame);
    ~FileDialogBackend() override;

    bool start (const FileSelectorRequest& request, IRunLoop& runLoop, Answer answer) override;
    void cancel() override;

private:
    void finish (bool chosen, const std::string& path);
    void close();

    CFrame* frame;
    SharedPointer<FileDialogView> dialog;
    Answer answer;
};

} // namespace VSTGUI
