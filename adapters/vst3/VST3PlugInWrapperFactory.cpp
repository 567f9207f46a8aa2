/*
 * Builds from a product's descriptor the factory record and the two class records a VST3 host
 * reads, and creates edit controllers. makeClass fills what both classes share (vendor, version,
 * SDK text, many instances), while each public maker picks the id from the product code, the
 * category, the name and the subcategories. Every text passes through copyCut to fit its
 * fixed-size field.
 */
#include "adapters/vst3/VST3PlugInWrapperFactory.h"

#include "adapters/vst3/VST3PlugInWrapperController.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"

#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
// Zero-fills the whole field, then copies at most size - 1 bytes, so the last byte stays NUL: an
// 8-byte field given "Equalizer" holds "Equaliz", and an empty text leaves only zeros.
template <size_t size>
void copyCut (char (&field)[size], const std::string& text)
{
    const size_t length = std::min (text.size(), size - 1);
    std::memset (field, 0, size);
    std::memcpy (field, text.data(), length);
}

PClassInfo2 makeClass (const FUID& id, const char* category, const std::string& name, int32 flags,
                       const char* subcategories, const AudioApplicationDescriptor& descriptor)
{
    // Starts from a zeroed record; the signed flags are stored unsigned.
    PClassInfo2 info {};
    id.toTUID (info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyCut (info.category, category);
    copyCut (info.name, name);
    info.classFlags = static_cast<uint32> (flags);
    copyCut (info.subCategories, subcategories);
    copyCut (info.vendor, descriptor.getVendor().toStdString());
    copyCut (info.version, descriptor.getVersionString (false).toStdString());
    copyCut (info.sdkVersion, "VST 3.6.12");
    return info;
}
}

namespace VST3PlugInWrapper
{
PFactoryInfo Factory::makeFactoryInfo (const AudioApplicationDescriptor& descriptor)
{
    PFactoryInfo info {};
    copyCut (info.vendor, descriptor.getVendor().toStdString());
    copyCut (info.url, descriptor.getUrl().toStdString());
    copyCut (info.email, descriptor.getEmail().toStdString());
    // Only the unicode flag is set.
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

PClassInfo2 Factory::makeProcessorClass (const AudioApplicationDescriptor& descriptor, int32_t productCode)
{
    // Not distributable: processor and controller pass each other in-process addresses.
    return makeClass (processorClassId (productCode), "Audio Module Class", descriptor.getName().toStdString(), 0, "Fx",
                      descriptor);
}

// Named as the product with " Controller" appended, with flags 0 and no subcategories.
PClassInfo2 Factory::makeControllerClass (const AudioApplicationDescriptor& descriptor, int32_t productCode)
{
    return makeClass (controllerClassId (productCode), "Component Controller Class",
                      descriptor.getName().toStdString() + " Controller", 0, "", descriptor);
}

FUnknown* Factory::createControllerInstance (void* context)
{
    return Controller::create (context);
}
}
