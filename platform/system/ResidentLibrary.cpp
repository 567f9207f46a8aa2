#include "platform/system/ResidentLibrary.h"

#include <dlfcn.h>

bool ResidentLibrary::keep (const void* symbol) noexcept
{
    Dl_info info {};
    if (symbol == nullptr || dladdr (symbol, &info) == 0 || info.dli_fname == nullptr)
        return false;
    // The reference taken here is never given back; RTLD_NOLOAD loads nothing new.
    return dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
