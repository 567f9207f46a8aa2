#pragma once

#include "platform/gui/CViewContainer.h"

/**
    Makes the modal views in which the editors show messages and questions inside the plug-in
    window. A builder lives only while its dialog is made: the caller fills it, calls build,
    hands the view to CFrame::setModalView (the frame then owns it) and drops the builder.
*/
class DialogBuilder
{
public:
    virtual ~DialogBuilder() = default;

    /** A new container holding the whole dialog, wanting the focus. */
    virtual VSTGUI::CViewContainer* build() = 0;

protected:
    virtual VSTGUI::CViewContainer* createContainer() = 0;
    virtual void addContents (VSTGUI::CViewContainer* container) = 0;
    virtual void addButtons (VSTGUI::CViewContainer* container) = 0;
};
