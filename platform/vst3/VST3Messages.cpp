/*
 * Makes a message for a processor and its controller: it first asks the host's IHostApplication
 * through the SDK's allocateMessage helper, and falls back to the SDK's HostMessage when there is
 * no context, no such interface or no message from the host.
 */
#include "platform/vst3/VST3Messages.h"

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <new>

using namespace Steinberg;

Vst::IMessage* VST3Messages::allocate (FUnknown* hostContext)
{
    if (hostContext != nullptr)
    {
        // FUnknownPtr queries the context; without IHostApplication it stays empty and the
        // fallback runs.
        FUnknownPtr<Vst::IHostApplication> host (hostContext);
        if (host)
            if (Vst::IMessage* message = Vst::allocateMessage (host))
                return message;
    }
    try
    {
        return new Vst::HostMessage();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
