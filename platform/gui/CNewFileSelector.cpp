#include "platform/gui/CNewFileSelector.h"

#include "platform/gui/CFrame.h"

namespace VSTGUI
{
const IdStringPtr CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

CNewFileSelector* CNewFileSelector::create (CFrame* frame, Style style)
{
    if (frame == nullptr)
        return nullptr;
    IFileSelectorBackend* backend = IFileSelectorBackend::create();
    return backend != nullptr ? new CNewFileSelector (frame, style, backend) : nullptr;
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
    request.extensions.insert (request.extensions.begin(), extension);
}

bool CNewFileSelector::run (CBaseObject* runDelegate)
{
    IRunLoop* runLoop = frame != nullptr ? frame->getRunLoop() : nullptr;
    if (running || runLoop == nullptr)
        return false;
    hasSelection = false;
    selectedFile.clear();
    if (! backend->start (request, *runLoop, [this] (bool selected, const std::string& path) { answered (selected, path); }))
        return false;
    delegate = runDelegate;
    running = true;
    remember();
    frame->addFileSelector (this);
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

void CNewFileSelector::answered (bool selected, const std::string& path)
{
    SharedPointer<CNewFileSelector> keep (this);
    hasSelection = selected;
    selectedFile = path;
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
    return hasSelection && index == 0 ? selectedFile.c_str() : nullptr;
}

} // namespace VSTGUI
