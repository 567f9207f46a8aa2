/*
 * Builds the record an AAX wrapper reads when a host registers the bundle: vendor and product
 * text, the two IDs, and a plug-in list of a mono and a stereo variant ended by an all-zero entry.
 * The strings and arrays sit at namespace scope, so the const char* pointers stored in the record
 * stay valid after init returns. initAAXEffectDescription must run first; getAAXEffectDescription
 * then copies the kept processor class into the record on each call and returns the same address.
 */
#include "adapters/aax/AAXEffectDescription.h"

#include <cstring>

namespace
{
constexpr uint32_t fourCharacters (char a, char b, char c, char d)
{
    // The first character lands in the top byte, so ('a', 'b', 'c', 'd') gives 0x61626364.
    return uint32_t (uint8_t (a)) << 24 | uint32_t (uint8_t (b)) << 16 | uint32_t (uint8_t (c)) << 8 | uint8_t (d);
}

/** The product code's upper two bytes with the variant's two letters below them. */
constexpr uint32_t variantId (uint32_t productCode, char first, char second)
{
    // Example: productCode 0x12345678 with 'M' and 'N' gives 0x12344D4E.
    return (productCode & 0xFFFF0000u) | uint32_t (uint8_t (first)) << 8 | uint8_t (second);
}

// The texts the record points at live as long as the bundle.
String manufacturer;
String product;
String monoEffectId;
String stereoEffectId;
Steinberg::FUID processorId;
AAXPluginDescription plugins[3];
AAXEffectDescription description;
}

void initAAXEffectDescription (const ApplicationDescriptor& descriptor, uint32_t productCode,
                               const Steinberg::FUID& processorClass)
{
    manufacturer = descriptor.getVendor();
    product = descriptor.getName();
    // The effect IDs are set only while monoEffectId.toCString() is null, so later inits keep the
    // first IDs and refresh the other fields.
    if (monoEffectId.toCString() == nullptr)
    {
        monoEffectId = descriptor.getBundleIdentifier() + ".mono";
        stereoEffectId = descriptor.getBundleIdentifier() + ".stereo";
    }
    processorId = processorClass;

    plugins[0] = { monoEffectId.toCString(), product.toCString(), variantId (productCode, 'M', 'N'),
                   variantId (productCode, 'M', 'S'), 1, 1, 0, nullptr, nullptr, nullptr, 0 };
    plugins[1] = { stereoEffectId.toCString(), product.toCString(), variantId (productCode, 'S', 'N'),
                   variantId (productCode, 'S', 'S'), 2, 2, 0, nullptr, nullptr, nullptr, 0 };
    plugins[2] = {};

    description = {};
    description.manufacturer = manufacturer.toCString();
    description.product = product.toCString();
    description.manufacturerId = fourCharacters ('B', 'R', 'S', 'K');
    description.productId = productCode;
    description.category = "Fx";
    description.version = descriptor.getVersion();
    description.pageFile = nullptr;
    description.plugins = plugins;
}

const AAXEffectDescription* getAAXEffectDescription()
{
    processorId.toTUID (description.vst3PluginId);
    return &description;
}
