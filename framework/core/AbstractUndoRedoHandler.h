#pragma once

#include "containers/LinkedList.h"
#include "foundation/data/Variant.h"

/**
    A history of undoable actions with a cursor on the last one done. Subclasses say how an
    action is replayed backwards and forwards; the history only orders them.

    A new action drops whatever could still have been redone. The history has no length
    limit: it lives until cleared (an application clears it whenever a program is applied).
*/
class AbstractUndoRedoHandler
{
public:
    /** What was done: a type, the key it applied to, and the values before and after. */
    class Action
    {
    public:
        Action (const Variant& actionType, const Variant& actionKey, const Variant& before, const Variant& after);

        const Variant& getType() const { return type; }
        const Variant& getKey() const { return key; }
        const Variant& getOldValue() const { return oldValue; }
        const Variant& getNewValue() const { return newValue; }
        void setType (const Variant& value) { type = value; }
        void setKey (const Variant& value) { key = value; }
        void setOldValue (const Variant& value) { oldValue = value; }
        void setNewValue (const Variant& value) { newValue = value; }

    private:
        Variant type;
        Variant key;
        Variant oldValue;
        Variant newValue;
    };

    AbstractUndoRedoHandler() = default;
    AbstractUndoRedoHandler (const AbstractUndoRedoHandler&) = delete;
    AbstractUndoRedoHandler& operator= (const AbstractUndoRedoHandler&) = delete;
    virtual ~AbstractUndoRedoHandler() = default;

    virtual void addAction (const Action& action);
    virtual bool canUndo() const;
    virtual bool canRedo() const;
    /** Replays the action at the cursor backwards; false when there is none. */
    virtual bool undo();
    /** Replays the action after the cursor; false when there is none. */
    virtual bool redo();
    virtual void clear();

    int getActionCount() const { return actions.getCount(); }
    int getCursor() const { return cursor; }
    const Action& getAction (int index) const { return actions.get (index); }

protected:
    virtual void undoAction (const Action& action) = 0;
    virtual void redoAction (const Action& action) = 0;

private:
    LinkedList<Action> actions;
    int cursor = -1;
};
