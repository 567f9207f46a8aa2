#pragma once

#include "foundation/text/String.h"

/** The system's text for an error number, such as "No such file or directory" for ENOENT.
    Safe to call from several threads at once. */
String systemErrorText (int errorNumber);
