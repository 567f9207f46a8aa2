#pragma once

#include "framework/core/AudioApplicationCore.h"

#include <memory>

class GUIEditorMaster;

/**
    One running instance of an application: its core and its editor tree, owned together for
    the lifetime of one plug-in instance.

    The editors hold the core, so they go first: nothing an editor does while it is destroyed
    can reach a deleted core.

    @code
    auto application = std::make_unique<AudioApplication> (std::move (core), std::move (editorMaster));
    @endcode
*/
class AudioApplication
{
public:
    explicit AudioApplication (std::unique_ptr<AudioApplicationCore> ownedCore);

    /** Master is GUIEditorMaster or a class derived from it, complete where this is called. */
    template <typename Master>
    AudioApplication (std::unique_ptr<AudioApplicationCore> ownedCore, std::unique_ptr<Master> ownedEditor)
        : AudioApplication (std::move (ownedCore))
    {
        GUIEditorMaster* const master = ownedEditor.release();
        editor = EditorPointer (master, [] (GUIEditorMaster* doomed) { delete static_cast<Master*> (doomed); });
    }

    AudioApplication (const AudioApplication&) = delete;
    AudioApplication& operator= (const AudioApplication&) = delete;
    virtual ~AudioApplication();

    AudioApplicationCore* getCore() const { return core.get(); }
    /** Null for an application built without editors. */
    GUIEditorMaster* getEditor() const { return editor.get(); }

private:
    using EditorPointer = std::unique_ptr<GUIEditorMaster, void (*) (GUIEditorMaster*)>;

    std::unique_ptr<AudioApplicationCore> core;
    EditorPointer editor { nullptr, nullptr };
};
