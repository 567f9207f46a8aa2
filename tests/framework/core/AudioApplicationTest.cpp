/*
 * Checks that AudioApplication takes ownership of a core and an optional editor, and that the
 * editor is destroyed before the core. The subclasses' destructors append to one shared list, so
 * its order is the order of destruction. The editor's destructor still reads the core through its
 * reference.
 */
#include "framework/core/AudioApplication.h"

#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The editor tree's root as this test needs it: something with a virtual destructor.
class GUIEditorMaster
{
public:
    virtual ~GUIEditorMaster() = default;
};

namespace
{
    // This list is global, so each test clears it before building anything.
    std::vector<std::string> deletions;

    class Core : public recording::Core
    {
    public:
        using recording::Core::Core;
        ~Core() override { deletions.push_back("core"); }
    };

    /** An editor that, like a real one, still talks to its core while it goes. */
    class Editor : public GUIEditorMaster
    {
    public:
        explicit Editor(AudioApplicationCore& editedCore) : core(editedCore) {}
        ~Editor() override
        {
            // The count is 4 from recording::Descriptor; reading it is only valid while the core
            // still exists.
            deletions.push_back("editor sees " + std::to_string(core.getParameterCount()) + " parameters");
        }

    private:
        AudioApplicationCore& core;
    };
}

TEST(AudioApplication, EditorsGoBeforeTheCoreTheyTalkTo)
{
    deletions.clear();
    recording::Descriptor descriptor;
    {
        auto core = std::make_unique<Core>(descriptor);
        auto editor = std::make_unique<Editor>(*core);
        // Raw pointers are taken before the moves so ownership can be checked once the unique_ptrs
        // are empty.
        Core* const corePointer = core.get();
        Editor* const editorPointer = editor.get();

        AudioApplication application(std::move(core), std::move(editor));
        EXPECT_EQ(core, nullptr);
        EXPECT_EQ(editor, nullptr);
        EXPECT_EQ(application.getCore(), corePointer);
        EXPECT_EQ(application.getEditor(), editorPointer);
    }
    // The editor's entry comes first, and it still saw the core's four parameters.
    EXPECT_EQ(deletions, (std::vector<std::string> {"editor sees 4 parameters", "core"}));
}

TEST(AudioApplication, ACoreAloneHasNoEditor)
{
    deletions.clear();
    recording::Descriptor descriptor;
    {
        AudioApplication application(std::make_unique<Core>(descriptor));
        EXPECT_EQ(application.getEditor(), nullptr);
        EXPECT_NE(application.getCore(), nullptr);
    }
    EXPECT_EQ(deletions, (std::vector<std::string> {"core"}));
}
