#include "support/CommaLocale.h"

#include <cstdlib>
#include <sys/stat.h>

CommaLocale::CommaLocale()
{
    // Latin-1 compiles in a fraction of the time UTF-8 takes; the numbers are the same.
    const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + folder / name() + "' >/dev/null 2>&1";
    struct stat numeric {};

    built = std::system (command.c_str()) == 0 && stat ((folder / name() + "/LC_NUMERIC").c_str(), &numeric) == 0
         && setenv ("LOCPATH", folder.path().c_str(), 1) == 0;
}
