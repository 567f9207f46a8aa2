/*
 * Keeps one process-wide factory for file selector backends; create uses it when it is set and
 * otherwise makes a dialog program backend.
 */
#include "platform/gui/IFileSelectorBackend.h"

#include "platform/gui/DialogProgramBackend.h"

namespace VSTGUI
{
namespace
{
std::function<IFileSelectorBackend*()>& backendFactory()
{
    static std::function<IFileSelectorBackend*()> factory;
    return factory;
}
}

void IFileSelectorBackend::setFactory (std::function<IFileSelectorBackend*()> factory)
{
    backendFactory() = std::move (factory);
}

IFileSelectorBackend* IFileSelectorBackend::create()
{
    // An empty function, which includes a factory reset to null, falls back to the dialog program.
    if (backendFactory())
        return backendFactory()();
    return DialogProgramBackend::create();
}

} // namespace VSTGUI
