/*
 * Keeps actions in a list, with cursor as the index of the last action done (-1 when none). Undo
 * and redo move the cursor and hand the action to the subclass hooks.
 */
#include "framework/core/AbstractUndoRedoHandler.h"

AbstractUndoRedoHandler::Action::Action (const Variant& actionType, const Variant& actionKey, const Variant& before, const Variant& after)
    : type (actionType), key (actionKey), oldValue (before), newValue (after)
{
}

void AbstractUndoRedoHandler::addAction (const Action& action)
{
    // Drops actions that could still be redone. With five actions and cursor 2, entries 4 and 3
    // go, the new action lands at 3, and cursor becomes 3.
    while (actions.getCount() - 1 > cursor)
        actions.removeAt (actions.getCount() - 1);
    actions.add (action);
    ++cursor;
}

bool AbstractUndoRedoHandler::canUndo() const
{
    return cursor >= 0;
}

bool AbstractUndoRedoHandler::canRedo() const
{
    return actions.getCount() > 0 && cursor < actions.getCount() - 1;
}

bool AbstractUndoRedoHandler::undo()
{
    if (! canUndo())
        return false;
    // A copy: the replay may add to or clear the history.
    const Action action = actions.get (cursor);
    --cursor;
    undoAction (action);
    return true;
}

bool AbstractUndoRedoHandler::redo()
{
    if (! canRedo())
        return false;
    // The cursor moves before the action is read, so it ends on the action just redone.
    ++cursor;
    const Action action = actions.get (cursor);
    redoAction (action);
    return true;
}

void AbstractUndoRedoHandler::clear()
{
    while (actions.getCount() > 0)
        actions.removeAt (actions.getCount() - 1);
    cursor = -1;
}
