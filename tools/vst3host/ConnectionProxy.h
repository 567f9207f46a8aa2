#pragma once

#include "platform/vst3/VST3HostObject.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>

/** Stands between a processor and its controller as hosts do: the plug-in object connects to the
    proxy, whose notify forwards to the other side. Counts the messages it forwards. */
class ConnectionProxy : public VST3HostObject<Steinberg::Vst::IConnectionPoint>
{
public:
    explicit ConnectionProxy (Steinberg::Vst::IConnectionPoint* pluginSide) : source (pluginSide) {}

    /** Connects source to this proxy and this proxy to other. */
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    int forwarded() const { return messages; }

private:
    Steinberg::Vst::IConnectionPoint* source;
    Steinberg::Vst::IConnectionPoint* destination = nullptr;
    std::atomic<int> messages { 0 };
};
