#pragma once

#include "containers/Array.h"
#include "framework/core/AbstractUndoRedoHandler.h"

class AudioApplicationCore;

/**
    The application core's undo history: one "Parameter" action per finished control edit (the
    span from a begin of edit to its end), one "Metadata" action per recorded metadata change,
    replayed through the core's setters.

    Edits that overlap (two controls held at once) become one action holding every parameter
    with its own value before and after, whatever order the edits end in. An edit whose end
    never came is taken up again by the next begin of the same parameter, and applying a
    program drops it, so a lost end holds up recording only until then.
*/
class AudioApplicationCoreUndoRedoHandler : public AbstractUndoRedoHandler
{
public:
    explicit AudioApplicationCoreUndoRedoHandler (AudioApplicationCore& owner);

    void beginParameterEdit (int index);
    void endParameterEdit (int index);
    void recordMetadataChange (const Variant& key, const Variant& oldValue, const Variant& newValue);

    /** Empties the history and drops an edit still open. */
    void clear() override;

    bool isEditOpen() const { return pending.getCount() > 0; }

protected:
    void undoAction (const Action& action) override;
    void redoAction (const Action& action) override;

private:
    struct PendingEdit
    {
        int index;
        double oldValue;
        double newValue;
        bool ended;

        bool operator== (const PendingEdit& other) const { return index == other.index && ended == other.ended; }
    };

    void replay (const Action& action, const Variant& values);
    void recordPendingEdits();
    int findOpenEdit (int index) const;

    AudioApplicationCore& core;
    Array<PendingEdit> pending;
};
