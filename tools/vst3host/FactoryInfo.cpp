/*
 * Prints a factory's self-description, then one line per class, to stdout. A class prints its
 * richer PClassInfo2 record when the factory supports IPluginFactory2 and the index answers there.
 * Otherwise it prints its basic PClassInfo record, and nothing when neither answers. Text fields
 * are cut at their first NUL, and class IDs print as grouped hex.
 */
#include "FactoryInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
/** A fixed-size text field up to its first NUL, or whole when it has none. */
template <size_t size>
std::string field (const char (&text)[size])
{
    return std::string (text, strnlen (text, size));
}

std::string classId (const TUID cid)
{
    std::string text;
    char digits[3];
    for (int i = 0; i < 16; ++i)
    {
        // Each byte prints as two uppercase hex digits, with a dash after every fourth byte except
        // the last: 32 digits in 4 groups of 8.
        std::snprintf (digits, sizeof digits, "%02X", static_cast<unsigned char> (cid[i]));
        text += digits;
        if (i % 4 == 3 && i < 15)
            text += '-';
    }
    return text;
}
}

void FactoryInfo::print (IPluginFactory* factory)
{
    PFactoryInfo info {};
    // A factory without info still gets its classes listed below.
    if (factory->getFactoryInfo (&info) == kResultOk)
        std::printf ("Factory: vendor \"%s\", web \"%s\", e-mail \"%s\", flags %d\n", field (info.vendor).c_str(),
                     field (info.url).c_str(), field (info.email).c_str(), int (info.flags));
    else
        std::printf ("Factory: no factory info\n");

    FUnknownPtr<IPluginFactory2> factory2 (factory);
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 record {};
        if (factory2 && factory2->getClassInfo2 (i, &record) == kResultOk)
            std::printf ("Class %d: \"%s\", category \"%s\", subcategories \"%s\", vendor \"%s\", version \"%s\", SDK \"%s\", "
                         "flags %u, cardinality %d, ID %s\n",
                         int (i), field (record.name).c_str(), field (record.category).c_str(), field (record.subCategories).c_str(),
                         field (record.vendor).c_str(), field (record.version).c_str(), field (record.sdkVersion).c_str(),
                         unsigned (record.classFlags), int (record.cardinality), classId (record.cid).c_str());
        else
        {
            PClassInfo plain {};
            if (factory->getClassInfo (i, &plain) == kResultOk)
                std::printf ("Class %d: \"%s\", category \"%s\", cardinality %d, ID %s\n", int (i), field (plain.name).c_str(),
                             field (plain.category).c_str(), int (plain.cardinality), classId (plain.cid).c_str());
        }
    }
    std::fflush (stdout);
}
