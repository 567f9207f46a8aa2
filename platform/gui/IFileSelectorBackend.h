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
    /** How a dialog ended: with a path, cancelled by the user, or failed (its program could not
        show it), in which case the selector shows another. */
    enum class Outcome { kChosen, kCancelled, kFailed };
    /** The answer, with the path's bytes as the system gave them when one was chosen. */
    using Answer = std::function<void (Outcome outcome, const std::string& path)>;

    virtual ~IFileSelectorBackend() = default;
    virtual bool start (const FileSelectorRequest& request, IRunLoop& runLoop, Answer answer) = 0;
    virtual void cancel() = 0;

    /** Makes the backend of every file selector created from now on; null restores the desktop
        dialog program. Where the factory answers null, the kit's own dialog is shown. */
    static void setFactory (std::function<IFileSelectorBackend*()> factory);
    static IFileSelectorBackend* create();
};

} // namespace VSTGUI
