/*
 * Holds at most one dlopen handle; open releases any previous one first, and close nulls the
 * handle so a second close does nothing.
 */
#include "foundation/system/DynamicLibrary.h"

#include <dlfcn.h>

DynamicLibrary::DynamicLibrary (const String& name)
{
    open (name);
}

DynamicLibrary::~DynamicLibrary()
{
    close();
}

bool DynamicLibrary::open (const String& name)
{
    close();
    // dlopen with a null path returns a handle for the main program.
    const char* path = name.isNullOrEmpty() ? nullptr : name.toCString();
    handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr;
}

void DynamicLibrary::close()
{
    if (handle != nullptr)
        dlclose (handle);
    handle = nullptr;
}

void* DynamicLibrary::getFunction (const String& name) const
{
    if (handle == nullptr || name.isNull())
        return nullptr;
    return dlsym (handle, name.toCString());
}
