#pragma once

#include "foundation/text/String.h"

/**
    Where a new instance's settings come from: the default bank file in the user's documents
    folder when it is there, else the bank text built into the program.
*/
class VeltoDefaultBank
{
public:
    /** The bank file's path, with the documents folder as a special-location placeholder. */
    static String getFilePath();

    /** The built-in bank text, in the bank file format; not terminated for the loader's sake. */
    static const char* getBuiltInText();

    /** The built-in text's length in bytes. */
    static int getBuiltInLength();
};
