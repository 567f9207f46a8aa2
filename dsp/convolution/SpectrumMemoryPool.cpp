#include "dsp/convolution/SpectrumMemoryPool.h"

#include "platform/memory/AlignedMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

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
        std::vector<char*> regions;
        std::size_t regionBlocksOut = 0;   // cut from a region and not given back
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
            try
            {
                all.regions.push_back (region);
            }
            catch (...)
            {
                std::free (region);
                return nullptr;
            }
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

    // The library's static objects end when a host unloads the plug-in, after its last instance:
    // the memory kept goes back to the system then rather than staying with the host.
    const struct ReleaseAtUnload
    {
        ~ReleaseAtUnload() { SpectrumMemoryPool::releaseKept(); }
    } releaseAtUnload;

    Kept& kept()
    {
        // Never destroyed, as convolvers may outlive static objects; kept in the library's own
        // storage rather than on the heap, so that nothing of it stays behind once it is unloaded.
        alignas (Kept) static unsigned char storage[sizeof (Kept)];
        static Kept* const all = new (storage) Kept;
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
        all.regionBlocksOut -= inRegion ? 1 : 0;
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
            all.regionBlocksOut += inRegion ? 1 : 0;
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

void SpectrumMemoryPool::releaseKept() noexcept
{
    auto& all = kept();
    const std::lock_guard<std::mutex> lock (all.mutex);
    for (auto block = all.blocks.begin(); block != all.blocks.end();)
    {
        const auto [values, inRegion] = block->second;
        if (inRegion && all.regionBlocksOut > 0)
        {
            ++block;
            continue;
        }
        if (! inRegion)
            std::free (values);
        block = all.blocks.erase (block);
    }
    all.bytes = 0;
    if (all.regionBlocksOut > 0)
        return;

    for (char* region : all.regions)
        std::free (region);
    std::vector<char*>().swap (all.regions);
    all.regionNext = nullptr;
    all.regionLeft = 0;
    all.regionsBytes = 0;
}

std::size_t SpectrumMemoryPool::heldBytes() noexcept
{
    auto& all = kept();
    const std::lock_guard<std::mutex> lock (all.mutex);
    return all.bytes + all.regionsBytes;
}
