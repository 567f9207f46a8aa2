#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>

/** Stands between a processor and its controller as hosts do: the plug-in object connects to the
    proxy, whose notify forwards to the other side. Counts the messages it forwards. */
class ConnectionProxy : public Steinberg::Vst::IConnectionPoint
{
public:
    explicit ConnectionProxy (Steinberg::Vst::IConnectionPoint* pluginSide) : source (pluginSide) {}
    virtual ~ConnectionProxy() = default;

    /** Connects source to this proxy and this proxy to other. */
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    int forwarded() const { return messages; }

    // Owned by the host's instance, which disconnects the plug-in before it goes.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::IConnectionPoint* source;
    Steinberg::Vst::IConnectionPoint* destination = nullptr;
    std::atomic<int> messages { 0 };
};
