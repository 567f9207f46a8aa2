/*
 * Copies float or double arrays with streaming stores. It makes plain copies up to the first
 * 16-byte-aligned destination element, then whole 16-byte units loaded unaligned from the source,
 * then uses memcpy for the rest.
 */
#include "platform/memory/StreamingStores.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
    template <typename T, typename Stream>
    void copyStreaming (T* to, const T* from, int count, Stream stream) noexcept
    {
        constexpr int perStore = 16 / sizeof (T);
        int i = 0;
        // Streaming stores take whole 16-byte units at their own alignment.
        for (; i < count && (reinterpret_cast<std::uintptr_t> (to + i) & 15) != 0; ++i)
            to[i] = from[i];
        // Ten floats to an address 8 bytes past alignment take two plain copies, then two stores
        // of four, and leave no tail.
        for (; i + perStore <= count; i += perStore)
            stream (to + i, from + i);
        if (i < count)
            std::memcpy (static_cast<void*> (to + i), from + i, sizeof (T) * static_cast<std::size_t> (count - i));
    }
}

void copyPastCaches (float* to, const float* from, int count) noexcept
{
    copyStreaming (to, from, count, [] (float* t, const float* f) { _mm_stream_ps (t, _mm_loadu_ps (f)); });
}

void copyPastCaches (double* to, const double* from, int count) noexcept
{
    copyStreaming (to, from, count, [] (double* t, const double* f) { _mm_stream_pd (t, _mm_loadu_pd (f)); });
}
