#include "support/AllocationCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace
{
constinit thread_local bool counting = false;
constinit thread_local long allocations = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
}

long AllocationCounter::countDuring(const std::function<void()>& code)
{
    allocations = 0;
    counting = true;
    code();
    counting = false;
    return allocations;
}

// The first use of a function-local static takes its guard, which waits while another thread
// initialises it: on the audio thread as bad as an allocation. The compiler calls the guard only
// while the static is not yet initialised, so every call here is such a first use; the runtime's
// own guard (or a sanitizer's) still does the work.
namespace
{
using GuardAcquire = int (*)(__cxxabiv1::__guard*);

GuardAcquire findGuardAcquire() noexcept
{
    return reinterpret_cast<GuardAcquire>(dlsym(RTLD_NEXT, "__cxa_guard_acquire"));
}

// Looked up as the test starts, so that a counted first use does not count the look-up's own work.
std::atomic<GuardAcquire> realGuardAcquire{ findGuardAcquire() };
}

namespace __cxxabiv1
{
extern "C" int __cxa_guard_acquire(__guard* guard)
{
    noteAllocation();
    GuardAcquire real = realGuardAcquire.load(std::memory_order_relaxed);
    if (real == nullptr)
    {
        // A static initialised before this file's own.
        real = findGuardAcquire();
        realGuardAcquire.store(real, std::memory_order_relaxed);
    }
    return real(guard);
}
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers own malloc and operator new and must not be replaced; their allocation hook sees
// the allocations instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, std::size_t),
                                                         void (*onRelease)(const volatile void*));

namespace
{
void onAllocation(const volatile void*, std::size_t) { noteAllocation(); }
void onRelease(const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer calls no hook for the aligned C allocations, so the test link wraps them
// (--wrap in tests/CMakeLists.txt): every call from the code linked into a test lands here.
extern "C"
{
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __real_memalign(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** storage, std::size_t alignment, std::size_t size);

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_aligned_alloc(alignment, size);
}

void* __wrap_memalign(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_memalign(alignment, size);
}

int __wrap_posix_memalign(void** storage, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_posix_memalign(storage, alignment, size);
}
}
#endif

#else

// Replacements for the C allocation functions, handing on to glibc's own allocator (which the glibc
// free then releases). The standard library's operator new takes its memory from these, so it is
// counted too.
namespace
{
bool isPowerOfTwo(std::size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
}

extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* storage, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* storage, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc(storage, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    if (!isPowerOfTwo(alignment))
    {
        errno = EINVAL;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** storage, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* allocated = __libc_memalign(alignment, size);
    if (allocated == nullptr)
        return ENOMEM;
    *storage = allocated;
    return 0;
}
}

#endif
