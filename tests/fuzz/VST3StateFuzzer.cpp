#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "engine/ApplicationFactory.h"
#include "engine/PlugInProperties.h"
#include "public.sdk/source/common/memorystream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Hosts hand back whatever their projects hold: the plug-in's state restore gets arbitrary bytes
// through a stream. It must answer 0 or 1, never crash or trip a sanitizer; a refused state
// changes nothing, and an accepted one is saved again as a state that is itself accepted.
// One instance of the product serves every input, as one instance serves a host's session.

using namespace Steinberg;

namespace
{
    VST3PlugInWrapper::Processor* processor = nullptr;

    std::string saved()
    {
        MemoryStream stream;
        if (processor->getState (&stream) != kResultOk)
            std::abort();
        return std::string (stream.getData(), static_cast<size_t> (stream.getSize()));
    }

    tresult restore (const void* bytes, size_t size)
    {
        std::vector<char> copy (static_cast<const char*> (bytes), static_cast<const char*> (bytes) + size);
        MemoryStream stream (copy.data(), static_cast<TSize> (copy.size()));
        return processor->setState (&stream);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::unique_ptr<AudioApplication> application (createApplication());
    if (application == nullptr)
        std::abort();
    processor = new VST3PlugInWrapper::Processor (std::move (application), getPlugInUniqueID());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string before = saved();
    const tresult result = restore (data, size);
    if (result == kResultFalse)
    {
        if (saved() != before)
            std::abort();
        return 0;
    }
    if (result != kResultOk)
        std::abort();

    const std::string after = saved();
    if (restore (after.data(), after.size()) != kResultOk)
        std::abort();
    return 0;
}
