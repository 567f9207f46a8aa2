#pragma once

#include "support/TemporaryFolder.h"

#include <string>

/**
    A German locale, whose decimal separator is a comma, built for the test with localedef into a
    temporary folder and made findable through LOCPATH, so that tests of number text can run
    under a host's locale on any machine, whatever locales it has installed.

        CommaLocale comma;
        ASSERT_TRUE (comma.isBuilt());
        setlocale (LC_ALL, comma.name());
*/
class CommaLocale
{
public:
    CommaLocale();

    bool isBuilt() const noexcept       { return built; }
    const char* name() const noexcept   { return "de_DE.ISO-8859-1"; }

private:
    TemporaryFolder folder;
    bool built = false;
};
