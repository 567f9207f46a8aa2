#pragma once

#include "containers/Uncopyable.h"
#include "foundation/text/String.h"

/**
    A dynamically loaded library and the lookup of its symbols.

        DynamicLibrary library ("libz.so.1");
        auto* version = reinterpret_cast<const char* (*)()> (library.getFunction ("zlibVersion"));

    Loading runs the library's initialisers in this process, so the name must be one the program
    itself chose, never text from a file, a host or a user. All symbols are bound at load and none
    is shared with later loads. An empty or null name opens the running program itself.
*/
class DynamicLibrary : private Uncopyable
{
public:
    DynamicLibrary() = default;

    /** As open (name). */
    explicit DynamicLibrary (const String& name);

    /** Closes the library. */
    ~DynamicLibrary();

    /** Closes any library held, then loads this one; true when it loaded. */
    bool open (const String& name);

    void close();

    void* getHandle() const noexcept     { return handle; }

    /** The symbol's address; null when no library is held, the name is null or not found. */
    void* getFunction (const String& name) const;

private:
    void* handle = nullptr;
};
