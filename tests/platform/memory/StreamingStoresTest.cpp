#include "platform/memory/StreamingStores.h"

#include "platform/memory/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
    // Every start against the 16-byte units the streaming stores write, every count up to a few
    // units: each copied value lands in place and nothing either side of the run is touched.
    template <typename T>
    void expectExactCopiesAtAnyAlignment()
    {
        constexpr int longest = 40, starts = 16 / sizeof (T), size = longest + 2 * starts;
        const AlignedArray<T> source = allocateAligned<T> (size);
        const AlignedArray<T> destination = allocateAligned<T> (size);
        for (int i = 0; i < size; ++i)
            source[static_cast<std::size_t> (i)] = static_cast<T> (i + 1);

        for (int start = 0; start < starts; ++start)
        {
            for (int count = 0; count <= longest; ++count)
            {
                for (int i = 0; i < size; ++i)
                    destination[static_cast<std::size_t> (i)] = T (-1);
                // The source one value off the destination's alignment: the loads are unaligned.
                copyPastCaches (destination.get() + start, source.get() + 1, count);
                fenceStreamingStores();
                for (int i = 0; i < size; ++i)
                {
                    const bool copied = i >= start && i < start + count;
                    ASSERT_EQ (destination[static_cast<std::size_t> (i)], copied ? source[static_cast<std::size_t> (i - start + 1)] : T (-1))
                        << "start " << start << ", count " << count << ", index " << i;
                }
            }
        }
    }
}

TEST (StreamingStoresTest, CopiesExactlyAtAnyAlignmentAndLength)
{
    expectExactCopiesAtAnyAlignment<float>();
    expectExactCopiesAtAnyAlignment<double>();
}
