/*
 * Relays messages between one plug-in side and another. connect hooks the wrapped plug-in object
 * to the proxy and records the other side, and notify forwards to that side while counting. A
 * second connect is refused until disconnect clears the destination.
 */
#include "ConnectionProxy.h"

using namespace Steinberg;

tresult PLUGIN_API ConnectionProxy::connect (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    if (destination != nullptr)
        return kResultFalse;
    destination = other;
    // If the plug-in side refuses, the destination is cleared so that a later connect can try
    // again.
    const tresult result = source->connect (this);
    if (result != kResultOk)
        destination = nullptr;
    return result;
}

tresult PLUGIN_API ConnectionProxy::disconnect (Vst::IConnectionPoint* other)
{
    if (other != nullptr && other == source)
    {
        // The plug-in object let go of us (its terminate does): forget the other side too.
        destination = nullptr;
        return kResultOk;
    }
    if (other == nullptr || other != destination)
        return kResultFalse;
    const tresult result = source->disconnect (this);
    destination = nullptr;
    return result;
}

tresult PLUGIN_API ConnectionProxy::notify (Vst::IMessage* message)
{
    if (destination == nullptr)
        return kResultFalse;
    ++messages;
    return destination->notify (message);
}
