#include "engine/DenormalsOffScope.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace
{
constexpr uint32_t flushToZero = 0x8000;
constexpr uint32_t denormalsAreZero = 0x0040;
}

DenormalsOffScope::DenormalsOffScope() noexcept : savedControl (_mm_getcsr())
{
    _mm_setcsr (savedControl | flushToZero | denormalsAreZero);
}

DenormalsOffScope::~DenormalsOffScope()
{
    _mm_setcsr (savedControl);
}
#else
DenormalsOffScope::DenormalsOffScope() noexcept = default;
DenormalsOffScope::~DenormalsOffScope() = default;
#endif
