/*
 * Keeps the process-wide clipboard program in a function-local static that starts out empty.
 */
#include "editors/frame/SettingsClipboard.h"

std::unique_ptr<Program>& SettingsClipboard::held()
{
    static std::unique_ptr<Program> program;
    return program;
}

void SettingsClipboard::copy (const Program& program)
{
    if (held() != nullptr)
        held()->copyValuesFrom (program);
    else
        held() = std::make_unique<Program> (program);
}
