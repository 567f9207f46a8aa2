#include "platform/system/ResidentLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// A library loaded and kept stays loaded after its last close; libsoxr is one of our own
// dependencies that this test does not link.
TEST (ResidentLibraryTest, AKeptLibraryOutlivesItsLastClose)
{
    const char* name = "libsoxr.so.0";
    ASSERT_EQ (dlopen (name, RTLD_NOW | RTLD_NOLOAD), nullptr);
    void* handle = dlopen (name, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr);
    const void* symbol = dlsym (handle, "soxr_version");
    ASSERT_NE (symbol, nullptr);
    EXPECT_TRUE (ResidentLibrary::keep (symbol));
    dlclose (handle);
    EXPECT_NE (dlopen (name, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST (ResidentLibraryTest, NoLibraryNoKeep)
{
    int onTheStack = 0;
    EXPECT_FALSE (ResidentLibrary::keep (nullptr));
    EXPECT_FALSE (ResidentLibrary::keep (&onTheStack));
}
