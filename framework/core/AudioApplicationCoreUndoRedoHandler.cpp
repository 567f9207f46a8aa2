/*
 * Records control edits and metadata changes as undo actions and replays them through the core.
 * beginParameterEdit stores the program's value before an edit and endParameterEdit the value
 * after. Only when no edit is left open are the pending edits written as one action: a single key
 * for one edit, arrays of keys and values for several. Undo and redo replay the old or new values
 * according to the action's type.
 */
#include "framework/core/AudioApplicationCoreUndoRedoHandler.h"

#include "framework/core/AudioApplicationCore.h"

namespace
{
const char parameterActionType[] = "Parameter";
const char metadataActionType[] = "Metadata";
}

AudioApplicationCoreUndoRedoHandler::AudioApplicationCoreUndoRedoHandler (AudioApplicationCore& owner)
    : core (owner)
{
}

// Finds the position of the still-open edit for the index, or returns -1. An ended edit for the
// same index does not count.
int AudioApplicationCoreUndoRedoHandler::findOpenEdit (int index) const
{
    for (int i = 0; i < pending.getCount(); ++i)
        if (pending[i].index == index && ! pending[i].ended)
            return i;
    return -1;
}

void AudioApplicationCoreUndoRedoHandler::beginParameterEdit (int index)
{
    // A second begin of a parameter still open means its end was lost: the edit goes on.
    if (findOpenEdit (index) >= 0)
        return;
    // The new value is filled in when the edit ends.
    pending.add ({ index, core.getCurrentProgram().getParameterValue (index), 0.0, false });
}

void AudioApplicationCoreUndoRedoHandler::endParameterEdit (int index)
{
    const int position = findOpenEdit (index);
    if (position < 0)
        return;
    pending[position].newValue = core.getCurrentProgram().getParameterValue (index);
    pending[position].ended = true;

    // An edit still held keeps every ended one waiting, so overlapping edits become one action.
    for (const PendingEdit& edit : pending)
        if (! edit.ended)
            return;
    recordPendingEdits();
}

void AudioApplicationCoreUndoRedoHandler::recordPendingEdits()
{
    if (pending.getCount() == 1)
    {
        const PendingEdit& edit = pending[0];
        addAction ({ parameterActionType, Variant (static_cast<int32_t> (edit.index)), edit.oldValue, edit.newValue });
    }
    else
    {
        Array<Variant> keys, oldValues, newValues;
        for (const PendingEdit& edit : pending)
        {
            keys.add (Variant (static_cast<int32_t> (edit.index)));
            oldValues.add (Variant (edit.oldValue));
            newValues.add (Variant (edit.newValue));
        }
        addAction ({ parameterActionType, keys, oldValues, newValues });
    }
    pending.clear();
}

void AudioApplicationCoreUndoRedoHandler::recordMetadataChange (const Variant& key, const Variant& oldValue, const Variant& newValue)
{
    addAction ({ metadataActionType, key, oldValue, newValue });
}

void AudioApplicationCoreUndoRedoHandler::clear()
{
    pending.clear();
    AbstractUndoRedoHandler::clear();
}

void AudioApplicationCoreUndoRedoHandler::undoAction (const Action& action)
{
    replay (action, action.getOldValue());
}

void AudioApplicationCoreUndoRedoHandler::redoAction (const Action& action)
{
    replay (action, action.getNewValue());
}

void AudioApplicationCoreUndoRedoHandler::replay (const Action& action, const Variant& values)
{
    const Variant& type = action.getType();
    const bool isParameter = type.isString() && type.getStringRef() == parameterActionType;
    const bool isMetadata = type.isString() && type.getStringRef() == metadataActionType;
    if (! isParameter && ! isMetadata)
        return;

    // Parameters go through replayParameter, which also brings the value to the host or the
    // processing. Metadata is set with notification.
    const auto apply = [this, isParameter] (const Variant& key, const Variant& value) {
        if (isParameter)
            core.replayParameter (key.getInt(), static_cast<float> (value.getDouble()));
        else
            core.setMetadata (key.getString(), value, true);
    };

    const Variant& key = action.getKey();
    if (key.isArray())
    {
        // The values may be shorter than the keys only in an action made elsewhere.
        const Array<Variant>& keys = key.getArrayRef();
        // Keys without a matching value are skipped, and so are all keys when the values are not
        // an array.
        for (int i = 0; i < keys.getCount(); ++i)
            if (values.isArray() && i < values.getArrayRef().getCount())
                apply (keys[i], values.getArrayRef()[i]);
    }
    else
    {
        // A single key takes the whole values variant as its one value.
        apply (key, values);
    }
}
