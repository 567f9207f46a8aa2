#include "framework/core/AudioApplicationCore.h"

void AudioApplicationCore::BankEditor::setName (const String& name)
{
    core->handOverParkedWork();
    bank->setName (name);
}

void AudioApplicationCore::BankEditor::addProgram (const Program& program, bool select)
{
    core->handOverParkedWork();
    // The name is read first: program may be one of the bank's own, which adding can replace.
    const String name = program.getName();
    bank->addProgram (program, false);
    if (! select)
        return;

    // A program that replaced a same-named one sits where that one was, not at the end.
    const int index = bank->indexOfProgram (name);
    core->selectProgram (index >= 0 ? index : bank->getProgramCount() - 1, true);
}

bool AudioApplicationCore::BankEditor::removeProgram (int index)
{
    core->handOverParkedWork();
    if (index == core->currentProgramIndex)
        return false;
    if (index < core->currentProgramIndex)
        --core->currentProgramIndex;
    // The bank keeps its default index on the program it named.
    bank->removeProgram (index);
    return true;
}
