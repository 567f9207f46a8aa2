/*
 * Edits the core's current program on the main thread. Each call first hands over parked work, so
 * automation the audio thread kept reaches the program before the edit. copyFrom and revert then
 * apply the whole program.
 */
#include "framework/core/AudioApplicationCore.h"

void AudioApplicationCore::ProgramEditor::setName (const String& name)
{
    core->handOverParkedWork();
    if (! program->isReadOnly())
        program->setName (name);
}

void AudioApplicationCore::ProgramEditor::store()
{
    core->handOverParkedWork();
    program->storeAsDefaults();
}

void AudioApplicationCore::ProgramEditor::copyFrom (const Program& other)
{
    core->handOverParkedWork();
    // Only the indices both programs have are copied: a program with 8 parameters taking from one
    // with 5 copies indices 0 .. 4.
    const int count = program->getParameterCount() < other.getParameterCount() ? program->getParameterCount()
                                                                                 : other.getParameterCount();
    for (int i = 0; i < count; ++i)
        program->setParameter (i, other.getParameterValue (i));
    for (const auto& entry : other.getMetadataMap())
        program->setMetadata (entry.key, entry.value.value);
    core->applyCurrentProgram();
}

void AudioApplicationCore::ProgramEditor::revert()
{
    core->handOverParkedWork();
    program->resetToDefaults (true);
    core->applyCurrentProgram();
}
