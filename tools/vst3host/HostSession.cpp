/*
 * Shared helpers for the check groups: making a created instance from the session's factory and
 * processor class, naming result codes in report lines, and finding the factory's first audio
 * module class.
 */
#include "HostSession.h"

#include <cstring>

using namespace Steinberg;

std::unique_ptr<PluginInstance> HostSession::createInstance (const std::string& purpose, PluginInstance::Link link,
                                                             Steinberg::FUnknown* context)
{
    // A null context falls back to the session's host context.
    auto instance = std::make_unique<PluginInstance> (module.factory(), processorClass,
                                                      context != nullptr ? context : hostContext, link);
    const std::string error = instance->create();
    if (error.empty())
        return instance;
    // A failed create leaves one failing line naming the purpose and the error, and the instance
    // is destroyed on return.
    report.check ("Instance for " + purpose, false, "an instance created, initialised and connected", error);
    return nullptr;
}

std::string resultText (Steinberg::tresult result)
{
    switch (result)
    {
        case Steinberg::kResultOk: return "0 (ok)";
        case Steinberg::kResultFalse: return "1 (refused)";
        case Steinberg::kInvalidArgument: return "2 (invalid argument)";
        case Steinberg::kNotImplemented: return "3 (not implemented)";
        case Steinberg::kInternalError: return "4 (internal error)";
        case Steinberg::kNotInitialized: return "5 (not initialized)";
        case Steinberg::kOutOfMemory: return "6 (out of memory)";
        case Steinberg::kNoInterface: return "-1 (no interface)";
        // Codes not listed print as their bare number.
        default: return format ("%d", int (result));
    }
}

bool findProcessorClass (CheckReport& report, IPluginFactory* factory, TUID cid)
{
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        // The first class of the audio module category wins, and any later ones are ignored.
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (cid, info.cid, sizeof (TUID));
            return true;
        }
    }
    report.check ("Factory: an audio module class", false, "a class of category \"Audio Module Class\"", "none");
    return false;
}
