#include "dsp/convolution/SpectrumMemoryPool.h"

#include "platform/memory/AlignedMemory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
    constexpr std::size_t smallestKeptBytes = 64 * 1024;   // smaller blocks come from the allocator's own lists
    constexpr std::size_t mostKeptBytes = 32 * 1024 * 1024;

    struct Kept
    {
        std::mutex mutex;   // convolvers may be built on several threads of a host at once
        std::multimap<std::size_t, float*> blocks;   // by capacity in floats
        std::size_t bytes = 0;
    };

    Kept& kept()
    {
        static auto* const all = new Kept;   // never destroyed: convolvers may outlive static objects
        return *all;
    }
}

void SpectrumMemoryPool::GiveBack::operator() (float* values) const noexcept
{
    const std::size_t bytes = capacity * sizeof (float);
    if (bytes >= smallestKeptBytes)
    {
        auto& all = kept();
        const std::lock_guard<std::mutex> lock (all.mutex);
        if (all.bytes + bytes <= mostKeptBytes)
        {
            try
            {
                all.blocks.emplace (capacity, values);
                all.bytes += bytes;
                return;
            }
            catch (...)
            {
            }
        }
    }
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
        std::size_t keptCapacity = 0;
        {
            auto& all = kept();
            const std::lock_guard<std::mutex> lock (all.mutex);
            if (const auto found = all.blocks.lower_bound (capacity); found != all.blocks.end() && found->first <= 2 * capacity)
            {
                keptCapacity = found->first;
                values = found->second;
                all.bytes -= keptCapacity * sizeof (float);
                all.blocks.erase (found);
            }
        }
        if (values != nullptr)
        {
            std::memset (values, 0, capacity * sizeof (float));
            return Block (values, GiveBack { keptCapacity });
        }
    }

    auto fresh = allocateAligned<float> (count);
    return Block (fresh.release(), GiveBack { capacity });
}
