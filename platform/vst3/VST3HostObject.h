#pragma once

#include "pluginterfaces/base/funknown.h"

/** The base of host-side objects that a plug-in only borrows (parameter queues, component
    handlers, connection proxies): they answer for their one interface, and their owner outlives
    every use, so reference counting is a formality. */
template <typename Interface>
class VST3HostObject : public Interface
{
public:
    virtual ~VST3HostObject() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Interface::iid))
        {
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
