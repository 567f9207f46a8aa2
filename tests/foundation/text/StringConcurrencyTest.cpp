#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The shared constants and other Strings whose buffers several threads copy at once (the
// audio and the main thread both copy the empty text) must keep an exact count.
TEST (StringConcurrency, CopiesOfSharedStringsOnManyThreadsKeepTheCountExact)
{
    const String shared ("shared text");
    std::vector<std::thread> threads;

    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&shared]
        {
            for (int i = 0; i < 20000; ++i)
            {
                String empty (String::emptyString);
                String copy (shared);
                String assigned;
                assigned = copy;
                EXPECT_EQ (assigned.length(), 11);
                EXPECT_TRUE (empty.isEmpty());
            }
        });

    for (auto& thread : threads)
        thread.join();

    const String last (shared);
    EXPECT_TRUE (last.sharesBufferWith (shared));
    EXPECT_EQ (last, String ("shared text"));
}
