/*
 * Checks that File's shared constants are ready for another object built at load. Eight threads
 * that ask at once for the module file and the case-insensitive comparator must all get the same
 * answers.
 */
#include "foundation/files/File.h"
#include "foundation/text/LoadOrder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    /** Copies the shared file constants while it is itself being built at load. */
    struct SharedFileCopies
    {
        // Copies File::separator and File::nullFile in a constructor that runs at load, at the
        // slot named by LoadOrder::resultKo; the test below shows the constants were already built
        // by then.
        SharedFileCopies() : separator (File::separator), null (File::nullFile) {}
        String separator;
        File null;
    };

    const SharedFileCopies copiesAtLaterSlot VELTO_BUILT_AT_LOAD (LoadOrder::resultKo);
}

TEST (FileConcurrency, SharedConstantsAreBuiltBeforeTheirUsers)
{
    EXPECT_TRUE (copiesAtLaterSlot.separator.sharesBufferWith (File::separator));
    EXPECT_EQ (copiesAtLaterSlot.separator, "/");
    EXPECT_TRUE (copiesAtLaterSlot.null.isNull());
}

TEST (FileConcurrency, FirstRequestsFromManyThreadsAgree)
{
    constexpr int numThreads = 8;
    std::vector<String> modules (numThreads);
    std::vector<int> orders (numThreads);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([i, &modules, &orders]
        {
            modules[static_cast<size_t> (i)] = File::getModuleFile().getFullPathName();
            orders[static_cast<size_t> (i)] = File::CaseInsensitiveTypeAndNameComparator::getInstance()
                                                  .compare (File (String ("/x/B")), File (String ("/x/a")));
        });

    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < numThreads; ++i)
    {
        EXPECT_EQ (modules[static_cast<size_t> (i)], modules[0]);
        EXPECT_FALSE (modules[static_cast<size_t> (i)].isNullOrEmpty());
        // Case-insensitively B sorts after a, so every thread's comparison must give exactly 1.
        EXPECT_EQ (orders[static_cast<size_t> (i)], 1);
    }
}
