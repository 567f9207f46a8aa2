#pragma once

#include "platform/gui/CViewContainer.h"
#include "platform/gui/IControlListener.h"

#include <functional>
#include <string>

namespace VSTGUI
{
/**
    The question the kit's file dialog asks before it saves over a file: a veil over the whole
    dialog with the file's name and "Do you want to replace it?", Replace and Cancel. Return
    answers Replace and Escape Cancel; every other key is not the question's to use.
*/
class FileReplaceQuestion : public CViewContainer, public IControlListener
{
public:
    /** replace: the user's answer; the question is still shown when it comes. */
    using Answer = std::function<void (bool replace)>;

    /** Covers a dialog of the size of area (its own coordinates). */
    FileReplaceQuestion (const CRect& area, const std::string& path, Answer answer);

    const std::string& getPath() const              { return path; }

    int32 onKeyDown (VstKeyCode& keyCode) override;
    void valueChanged (CControl* control) override;

private:
    enum Tag { kReplaceTag = 1, kKeepTag };

    void answer (bool replace);

    std::string path;
    Answer whenAnswered;
};

} // namespace VSTGUI
