// The JSON reader on large documents: about 4 MB read flat, the same content inside 64 and 511
// levels of nesting, and one Object of 80,000 members. Reading must stay linear in the text, so
// after the usual benchmark lines it prints each document's time per byte against the flat one
// (the target is 3x at most), measured in turns so that load from other programs falls on all
// alike. Every document is checked after reading: a wrong tree exits non-zero, and so does a
// missed target unless --report-target-misses is given.

#include "foundation/data/JSON.h"

#include "bench/BenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    constexpr int contentElements = 64000;
    constexpr int objectMembers = 80000;

    /** About 4 MB of values: programs as small Objects with a name, a number and a flag. */
    std::string flatContent()
    {
        std::string text;
        for (int i = 0; i < contentElements; ++i)
            text += (i == 0 ? "" : ", ") + std::string ("{ \"Name\" : \"Program ") + std::to_string (i)
                    + "\", \"Gain\" : 0.500000, \"On\" : true }";
        return text;
    }

    /** The content inside depth levels, alternating Objects and Arrays. */
    std::string nested (int depth)
    {
        std::string open, close;
        for (int level = 1; level < depth; ++level)
        {
            open += level % 2 == 0 ? "[ " : "{ \"level\" : ";
            close = (level % 2 == 0 ? " ]" : " }") + close;
        }
        return open + "[ " + flatContent() + " ]" + close;
    }

    std::string wideObject()
    {
        std::string text = "{ ";
        for (int i = 0; i < objectMembers; ++i)
            text += (i == 0 ? "\"m" : ", \"m") + std::to_string (i) + "\" : " + std::to_string (i);
        return text + " }";
    }

    /** The content's Array, reached through the levels (each holds one value). */
    const Variant& innermost (const Variant& root)
    {
        const Variant* value = &root;
        for (;;)
        {
            if (value->isObject() && value->getObjectRef().getCount() == 1)
                value = &value->getMember ("level");
            else if (value->isArray() && value->getArrayRef().getCount() == 1)
                value = &value->getElement (0);
            else
                return *value;
        }
    }

    bool contentIsRight (const Variant& root)
    {
        const Variant& list = innermost (root);
        const Variant& last = list.getElement (contentElements - 1);
        return list.isArray() && list.getArrayRef().getCount() == contentElements
            && last.getMember ("Name").getString() == String ("Program ") + String (contentElements - 1, "%i")
            && last.getMember ("Gain").getDouble() == 0.5;
    }

    bool wideObjectIsRight (const Variant& root)
    {
        return root.isObject() && root.getObjectRef().getCount() == objectMembers
            && root.getMember ("m79999").getInt() == 79999 && Variant::memberAt (root.getObjectRef(), 12345).getName() == "m12345";
    }

    struct Document
    {
        const char* name;
        String text;
        bool (*isRight) (const Variant&);
    };

    Document documents[] = {
        { "flat", String (nested (1).c_str()), contentIsRight },
        { "64 levels", String (nested (64).c_str()), contentIsRight },
        { "511 levels", String (nested (511).c_str()), contentIsRight },
        { "80000 members", String (wideObject().c_str()), wideObjectIsRight },
    };

    bool allRight = true;

    /** Reads the document once and checks the tree; the seconds the reading took. */
    double timedRead (const Document& document)
    {
        Variant tree;
        const auto start = std::chrono::steady_clock::now();
        const Result result = JSON::parse (document.text, tree);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (! result.success || ! document.isRight (tree))
            allRight = false;

        return seconds;
    }

    void readDocument (benchmark::State& state, const Document& document)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            Variant tree;
            state.ResumeTiming();

            if (! JSON::parse (document.text, tree).success || ! document.isRight (tree))
            {
                allRight = false;
                state.SkipWithError ("the document read back wrong");
                break;
            }

            state.PauseTiming();
            tree = Variant();
            state.ResumeTiming();
        }

        state.SetBytesProcessed (state.iterations() * document.text.getSizeInBytes (false));
    }

    /** The median time per byte of each document, read in turns. Prints each document's median time per byte against the flat one; answers how many took
        more than three times as long per byte. */
    int printTimesPerByte()
    {
        constexpr int rounds = 15;
        constexpr int documentCount = static_cast<int> (std::size (documents));
        std::vector<double> perByte[documentCount];

        for (int round = 0; round < rounds; ++round)
            for (int d = 0; d < documentCount; ++d)
                perByte[d].push_back (timedRead (documents[d]) * 1e9 / static_cast<double> (documents[d].text.getSizeInBytes (false)));

        std::printf ("\n%-14s %12s %14s %8s\n", "document", "bytes", "ns per byte", "x flat");

        double flat = 0.0;
        int misses = 0;
        for (int d = 0; d < documentCount; ++d)
        {
            std::nth_element (perByte[d].begin(), perByte[d].begin() + rounds / 2, perByte[d].end());
            const double median = perByte[d][rounds / 2];
            flat = d == 0 ? median : flat;
            misses += median > 3.0 * flat ? 1 : 0;
            std::printf ("%-14s %12lld %14.3f %8.2f\n", documents[d].name, static_cast<long long> (documents[d].text.getSizeInBytes (false)),
                         median, median / flat);
        }
        return misses;
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    // One read first, so that the first document measured does not pay for the heap's growth.
    Variant warmUp;
    JSON::parse (documents[0].text, warmUp);

    for (auto& document : documents)
        benchmark::RegisterBenchmark ((std::string ("JSONRead/") + document.name).c_str(),
                                      [&document] (benchmark::State& state) { readDocument (state, document); })
            ->Unit (benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int misses = printTimesPerByte();
    return finishBenchmark (allRight, misses, "documents took more than 3x the flat read per byte", commandLine);
}
