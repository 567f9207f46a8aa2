/*
 * Checks DynamicLibrary against the platform loader. An empty or null name opens the running
 * program, and a library such as zlib is opened by its soname with its functions looked up by
 * name. A failed open or a close leaves no handle, and after that every lookup yields null.
 */
#include "foundation/system/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (DynamicLibrary, EmptyNameOpensTheRunningProgram)
{
    DynamicLibrary program (String (""));
    EXPECT_NE (program.getHandle(), nullptr);

    EXPECT_NE (program.getFunction ("malloc"), nullptr);   // the program's global scope

    DynamicLibrary nullName;
    // A default-built object can be opened later, and open reports success as a bool.
    EXPECT_TRUE (nullName.open (String()));
    EXPECT_NE (nullName.getHandle(), nullptr);
}

TEST (DynamicLibrary, LibraryFunctionsAreFoundByName)
{
    DynamicLibrary zlib;
    ASSERT_TRUE (zlib.open ("libz.so.1"));

    using VersionFunction = const char* (*)();
    auto version = reinterpret_cast<VersionFunction> (zlib.getFunction ("zlibVersion"));
    ASSERT_NE (version, nullptr);
    // zlibVersion returns the library's version text, and only its leading "1." is compared, so
    // any 1.x release passes.
    EXPECT_EQ (std::strncmp (version(), "1.", 2), 0);

    EXPECT_EQ (zlib.getFunction ("noSuchFunctionInZlib"), nullptr);
    // A null name finds nothing, even in a library that is open.
    EXPECT_EQ (zlib.getFunction (String()), nullptr);
}

TEST (DynamicLibrary, FailedOpenLeavesNothingHeld)
{
    DynamicLibrary library ("libz.so.1");
    ASSERT_NE (library.getHandle(), nullptr);

    // The object already holds zlib, so the failed open must also drop that earlier handle.
    EXPECT_FALSE (library.open ("/nonexistent/libmissing.so"));
    EXPECT_EQ (library.getHandle(), nullptr);
    EXPECT_EQ (library.getFunction ("zlibVersion"), nullptr);
}

TEST (DynamicLibrary, CloseReleasesTheHandle)
{
    DynamicLibrary library ("libz.so.1");
    library.close();
    // A second close on an already closed object must do nothing.
    library.close();
    EXPECT_EQ (library.getHandle(), nullptr);
    EXPECT_EQ (library.getFunction ("zlibVersion"), nullptr);
}
