#include "dsp/convolution/SpectrumMemoryPool.h"

#include "platform/memory/AlignedMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#if defined(__linux__)
    #include <sys/mman.h>
#endif

namespace
{
    constexpr std::size_t smallestKeptBytes = 64 * 1024;   // smaller blocks come from the allocator's own lists
    constexpr std::size_t mostKeptBytes = 32 * 1024 * 1024;
    constexpr std::size_t hugePageBytes = 2 * 1024 * 1024;
    constexpr std::size_t regionBytes = 2 * hugePageBytes;
    constexpr std::size_t mostRegionBytes = 32 * 1024 * 1024;

    struct Kept
    {
        std::mutex mutex;   // convolvers may be built on several threads of a host at once
        std::multimap<std::size_t, std::pair<float*, bool>> blocks;   // by capacity in floats; whether in a region
        std::size_t bytes = 0;       // of blocks not in a region
        char* regionNext = nullptr;  // what is left of the newest region
        std::size_t regionLeft = 0, regionsBytes = 0;
    };

    /** A new block from a region of huge pages, mapped at once; null past the regions' bound.
        The rest of a region too small for the block is left unused. */
    float* cutFromRegion (Kept& all, std::size_t bytes) noexcept
    {
        if (bytes > all.regionLeft)
        {
            const std::size_t size = std::max (regionBytes, (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes);
            if (all.regionsBytes + size > mostRegionBytes)
                return nullptr;
            auto* region = static_cast<char*> (std::aligned_alloc (hugePageBytes, size));
            if (region == nullptr)
                return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            madvise (region, size, MADV_HUGEPAGE);   // where the system refuses, pages are mapped one by one
#endif
            mapPagesAtOnce (region, size);
            all.regionNext = region;
            all.regionLeft = size;
            all.regionsBytes += size;
        }

        auto* block = reinterpret_cast<float*> (all.regionNext);
        all.regionNext += bytes;
        all.regionLeft -= bytes;
        return block;
    }

    Kept& kept()
    {
        static auto* const all = new Kept;   // never destroyed: convolvers may outlive static objects
        return *all;
    }
}

void SpectrumMemoryPool::GiveBack::operator() (float* values) const noexcept
{
    const std::size_t bytes = capacity * sizeof (float);
    if (inRegion || bytes >= smallestKeptBytes)
    {
        auto& all = kept();
        const std::lock_guard<std::mutex> lock (all.mutex);
        if (inRegion || all.bytes + bytes <= mostKeptBytes)
        {
            try
            {
                all.blocks.emplace (capacity, std::pair (values, inRegion));
                all.bytes += inRegion ? 0 : bytes;
                return;
            }
            catch (...)
            {
            }
        }
    }
    if (! inRegion)   // one that cannot be kept is lost to its region
        std::free (values);
}

SpectrumMemoryPool::Block SpectrumMemoryPool::take (std::size_t count)
{
    if (count == 0)
        return {};

    const std::size_t capacity = alignedCapacity<float> (count);
    if (capacity * sizeof (float) >= smallestKeptBytes)
    {
        float* values = nullptr;
        std::size_t keptCapacity = capacity;
        bool inRegion = false;
        {
            auto& all = kept();
            const std::lock_guard<std::mutex> lock (all.mutex);
            if (const auto found = all.blocks.lower_bound (capacity); found != all.blocks.end() && found->first <= 2 * capacity)
            {
                keptCapacity = found->first;
                std::tie (values, inRegion) = found->second;
                all.bytes -= inRegion ? 0 : keptCapacity * sizeof (float);
                all.blocks.erase (found);
            }
            else
            {
                values = cutFromRegion (all, capacity * sizeof (float));
                inRegion = values != nullptr;
            }
        }
        if (values != nullptr)
        {
            std::memset (values, 0, capacity * sizeof (float));
            return Block (values, GiveBack { keptCapacity, inRegion });
        }
    }

    auto fresh = allocateAligned<float> (count);
    return Block (fresh.release(), GiveBack { capacity, false });
}
