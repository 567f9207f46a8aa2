#pragma once

#include "platform/gui/IRunLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{
/** A file type offered by a file selector: a description and an extension without the dot; the
    MIME type, Mac file type and UTI are kept for the platforms whose dialogs filter by them. */
struct CFileExtension
{
    std::string description;
    std::string extension;
    std::string mimeType = {};
    int32 macType = 0;
    std::string uti = {};
};

/** What a file selector asks for. */
struct FileSelectorRequest
{
    enum Style { kSelectFile, kSelectSaveFile, kSelectDirectory };

    Style style = kSelectFile;
    std::string title, defaultSaveName, initialDirectory;
    std::vector<CFileExtension> extensions;
};

/**
    The part of a file selector that shows the dialog: it answers later, from the run loop,
    with a path or with a cancellation. Once cancelled it never answers.
*/
class IFileSelectorBackend
{
public:
    /** The answer: a path (bytes as the system gave them), or none when the user cancelled. */
    using Answer = std::function<void (bool selected, const std::string& path)>;

    virtual ~IFileSelectorBackend() = default;
    virtual bool start (const FileSelectorRequest& request, IRunLoop& runLoop, Answer answer) = 0;
    virtual void cancel() = 0;

    /** Makes the backend of every file selector created from now on; null restores the desktop
        dialog program. The factory may answer null when no backend is available. */
    static void setFactory (std::function<IFileSelectorBackend*()> factory);
    static IFileSelectorBackend* create();
};

} // namespace VSTGUI
