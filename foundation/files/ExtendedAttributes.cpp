#include "foundation/files/ExtendedAttributes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <vector>

namespace
{
    constexpr const char* accessListName = "system.posix_acl_access";

    /** The names of from's attributes, each followed by a zero byte; false with errno set. A
        file system without attributes has none. */
    bool listNames (int from, std::vector<char>& names)
    {
        for (;;)
        {
            const ssize_t size = ::flistxattr (from, nullptr, 0);
            if (size < 0)
            {
                names.clear();
                return errno == ENOTSUP;
            }
            names.resize (static_cast<size_t> (size));
            const ssize_t listed = ::flistxattr (from, names.data(), names.size());
            if (listed >= 0)
            {
                names.resize (static_cast<size_t> (listed));
                return true;
            }
            if (errno != ERANGE)    // ERANGE: the list grew since it was measured
                return false;
        }
    }

    /** The value of from's attribute name; false with errno set. */
    bool readValue (int from, const char* name, std::vector<char>& value)
    {
        for (;;)
        {
            const ssize_t size = ::fgetxattr (from, name, nullptr, 0);
            if (size < 0)
                return false;
            value.resize (static_cast<size_t> (size));
            const ssize_t read = ::fgetxattr (from, name, value.data(), value.size());
            if (read >= 0)
            {
                value.resize (static_cast<size_t> (read));
                return true;
            }
            if (errno != ERANGE)
                return false;
        }
    }

    bool copyValue (int from, int to, const char* name, std::vector<char>& value)
    {
        return readValue (from, name, value) && ::fsetxattr (to, name, value.data(), value.size(), 0) == 0;
    }

    /** Gone since it was listed, or not this user's to read or set, or not for this file. */
    bool isLeftToTheSystem (int error)
    {
        return error == ENODATA || error == EPERM || error == EACCES || error == ENOTSUP;
    }
}

int ExtendedAttributes::copy (int from, int to)
{
    std::vector<char> names, value;
    if (! listNames (from, names))
        return errno;

    bool hasAccessList = false;
    for (size_t at = 0; at < names.size(); at += std::strlen (names.data() + at) + 1)
    {
        const char* name = names.data() + at;
        if (std::strcmp (name, accessListName) == 0)
            hasAccessList = true;
        else if (! copyValue (from, to, name, value) && ! isLeftToTheSystem (errno))
            return errno;
    }

    // Last, as it also sets the mode's bits: the owner might lose the right to set the others.
    if (hasAccessList && copyValue (from, to, accessListName, value))
        return 0;
    if (hasAccessList && errno != ENODATA)
        return errno;
    return ::fremovexattr (to, accessListName) == 0 || errno == ENODATA || errno == ENOTSUP ? 0 : errno;
}
