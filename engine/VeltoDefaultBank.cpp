/*
 * Gives the default bank's location as a path with a documents-folder placeholder, and the bank
 * text linked into the program with its length in bytes.
 */
#include "engine/VeltoDefaultBank.h"

// Generated at configure time from resources/VeltoDefaultBank.json.
extern const char veltoDefaultBankText[];
extern const int veltoDefaultBankLength;

String VeltoDefaultBank::getFilePath()
{
    return "${documents}/Marlo/Brask/Tarvel plug-in bundle/Banks/Velto Default.json";
}

const char* VeltoDefaultBank::getBuiltInText()  { return veltoDefaultBankText; }
int VeltoDefaultBank::getBuiltInLength()        { return veltoDefaultBankLength; }
