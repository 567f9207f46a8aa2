/*
 * Stores the current run loop in a single file-level pointer, which setCurrent replaces and
 * getCurrent reads, with no locking.
 */
#include "platform/gui/IRunLoop.h"

namespace VSTGUI
{
namespace
{
IRunLoop* currentRunLoop = nullptr;
}

void IRunLoop::setCurrent (IRunLoop* runLoop)
{
    currentRunLoop = runLoop;
}

IRunLoop* IRunLoop::getCurrent()
{
    return currentRunLoop;
}

} // namespace VSTGUI
