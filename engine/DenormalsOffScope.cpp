#include "engine/DenormalsOffScope.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace
{
constexpr uint32_t flushToZero = 0x8000;
constexpr uint32_t denormalsAreZero = 0x0040;
}

// Many hosts run their audio thread with both flags set already: the control register, slow to
// write, is then written neither on entry nor on exit.
DenormalsOffScope::DenormalsOffScope() noexcept : savedControl (_mm_getcsr())
{
    if ((savedControl & (flushToZero | denormalsAreZero)) != (flushToZero | denormalsAreZero))
        _mm_setcsr (savedControl | flushToZero | denormalsAreZero);
}

DenormalsOffScope::~DenormalsOffScope()
{
    if ((savedControl & (flushToZero | denormalsAreZero)) != (flushToZero | denormalsAreZero))
        _mm_setcsr (savedControl);
}
#else
DenormalsOffScope::DenormalsOffScope() noexcept = default;
DenormalsOffScope::~DenormalsOffScope() = default;
#endif
