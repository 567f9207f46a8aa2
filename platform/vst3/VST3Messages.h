#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstmessage.h"

/** Messages between a processor and its controller. */
struct VST3Messages
{
    /** A new message (the caller owns one reference): made by the host context when it makes
        messages, else by this layer, so the two sides still meet without a host. Null only when
        no memory is left. */
    static Steinberg::Vst::IMessage* allocate (Steinberg::FUnknown* hostContext);
};
