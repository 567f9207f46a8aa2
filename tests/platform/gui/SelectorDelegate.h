#pragma once

#include "platform/gui/CNewFileSelector.h"

#include <string>

/** Hears a file selector's end message and remembers what it said: the file, or "<none>". */
struct SelectorDelegate : VSTGUI::CBaseObject
{
    VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override
    {
        if (! VSTGUI::isSameMessage (message, VSTGUI::CNewFileSelector::kSelectEndMessage))
            return VSTGUI::kMessageUnknown;
        ++calls;
        lastSender = sender;
        auto* selector = dynamic_cast<VSTGUI::CNewFileSelector*> (sender);
        const char* file = selector ? selector->getSelectedFile (0) : nullptr;
        chosen = file ? file : "<none>";
        return VSTGUI::kMessageNotified;
    }

    int calls = 0;
    VSTGUI::CBaseObject* lastSender = nullptr;
    std::string chosen;
};
