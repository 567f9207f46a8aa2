/*
 * Orders Files as folders first, then by the last path component, with bytes compared as they are
 * or with case ignored; every result is cut to -1, 0 or +1.
 */
#include "foundation/files/File.h"

#include <cstring>

namespace
{
    /** +1 when a is a file and b a folder, -1 the other way round, 0 when the kinds do not
        decide. */
    int compareKinds (const File& a, const File& b)
    {
        // Each kind test asks the disk; a path that no longer exists matches neither test, so its
        // kind decides nothing.
        if (a.existsAsFile() && b.isDirectory())
            return 1;

        if (b.existsAsFile() && a.isDirectory())
            return -1;

        return 0;
    }

    int sign (int value) noexcept
    {
        return (value > 0) - (value < 0);
    }
}

int File::TypeAndNameComparator::compare (const File& a, const File& b) const
{
    if (const int byKind = compareKinds (a, b); byKind != 0)
        return byKind;

    return sign (std::strcmp (a.getFileName (true).toCString(), b.getFileName (true).toCString()));
}

bool File::TypeAndNameComparator::equals (const File& a, const File& b) const
{
    // Only the names are compared, so files of one name in two folders are equal.
    return compareKinds (a, b) == 0 && a.getFileName (true) == b.getFileName (true);
}

int File::CaseInsensitiveTypeAndNameComparator::compare (const File& a, const File& b) const
{
    if (const int byKind = compareKinds (a, b); byKind != 0)
        return byKind;

    return sign (String::compareIgnoreCase (a.getFileName (true), b.getFileName (true)));
}

bool File::CaseInsensitiveTypeAndNameComparator::equals (const File& a, const File& b) const
{
    return compareKinds (a, b) == 0 && String::equalsIgnoreCase (a.getFileName (true), b.getFileName (true));
}
