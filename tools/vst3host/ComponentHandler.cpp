/*
 * Records the controller's calls under one mutex, since the controller may call on one thread
 * while a block processes on another. performEdit queues edits that feed() moves into a block's
 * parameter changes. A SetUpCall names the set-up call under way, so restartComponent can note a
 * restart asked for inside it.
 */
#include "ComponentHandler.h"

#include <utility>

using namespace Steinberg;

tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID)
{
    std::lock_guard<std::mutex> guard (lock);
    ++beginCount;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    std::lock_guard<std::mutex> guard (lock);
    ++performCount;
    pending.push_back ({ id, value });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID)
{
    std::lock_guard<std::mutex> guard (lock);
    ++endCount;
    return kResultOk;
}

ComponentHandler::SetUpCall::SetUpCall (ComponentHandler& setUp, const char* name) : handler (setUp)
{
    std::lock_guard<std::mutex> guard (handler.lock);
    // The outer name is kept so that, with nested set-up calls, the inner name applies until its
    // destructor restores the outer one.
    previous = std::exchange (handler.settingUp, name);
}

ComponentHandler::SetUpCall::~SetUpCall()
{
    std::lock_guard<std::mutex> guard (handler.lock);
    handler.settingUp = previous;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
    std::lock_guard<std::mutex> guard (lock);
    restarts.push_back (flags);
    if (settingUp != nullptr)
        insideSetUp.push_back (std::string (settingUp) + " (flags " + std::to_string (flags) + ")");
    return kResultOk;
}

std::vector<std::string> ComponentHandler::takeRestartsInsideSetUp()
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<std::string> taken;
    // The swap leaves the list empty, so each restart inside a set-up call is reported once.
    taken.swap (insideSetUp);
    return taken;
}

std::vector<int32> ComponentHandler::restartFlags() const
{
    std::lock_guard<std::mutex> guard (lock);
    return restarts;
}

int ComponentHandler::feed (VST3ParameterChanges& changes)
{
    std::lock_guard<std::mutex> guard (lock);
    int moved = 0;
    for (const Edit& edit : pending)
        moved += changes.add (edit.id, 0, edit.value) ? 1 : 0;
    pending.clear();
    return moved;
}

int ComponentHandler::begins() const
{
    std::lock_guard<std::mutex> guard (lock);
    return beginCount;
}

int ComponentHandler::ends() const
{
    std::lock_guard<std::mutex> guard (lock);
    return endCount;
}

int ComponentHandler::performs() const
{
    std::lock_guard<std::mutex> guard (lock);
    return performCount;
}
