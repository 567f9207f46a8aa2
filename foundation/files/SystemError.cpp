/*
 * Builds the String from the GNU strerror_r, whose returned text need not be in scratch.
 */
#include "foundation/files/SystemError.h"

#include <cstring>

String systemErrorText (int errorNumber)
{
    char scratch[256] {};
    return String (strerror_r (errorNumber, scratch, sizeof (scratch)));
}
