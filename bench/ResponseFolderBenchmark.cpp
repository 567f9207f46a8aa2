// A slot's response browser on a large folder, as a user with a big library of responses meets
// it: folders of 1,000, 10,000 and 100,000 short WAV files that have not changed for an hour.
//
//   Step/n       a press on ">": the next response is loaded into the core and the list shown
//                again from the folder's listing, which is not read again while the folder is
//                unchanged;
//   OpenLists/n  what opening the panel spends on its two lists, both slots' responses in the
//                folder, for a panel that has listed nothing yet: each slot reads the folder, one
//                look at each entry, and sorts it;
//   Open/n       the whole panel opened (its bitmaps decoded, every view built, both lists), for
//                2 and 10,000 files: what the folder adds, against the part that is the same
//                for every folder.
//
// Targets: a step and the open's lists on 10,000 files take 50 ms at most, and their cost grows
// no faster than n log n: each size's time divided by n log2 n is at most 2x that of the
// smallest. Every step and open is checked (the response set, the list and its selected row):
// a wrong result exits non-zero, and so does a missed target unless --report-target-misses is
// given.

#include "PanelTestSupport.h"

#include "bench/BenchmarkSupport.h"
#include "platform/gui/CDataBrowser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace panel;

namespace
{
    constexpr int fileCounts[] = { 1000, 10000, 100000 };
    constexpr int wholeOpenCounts[] = { 2, 10000 };
    constexpr int targetFileCount = 10000;
    constexpr double targetMilliseconds = 50.0;
    constexpr double growthLimit = 2.0;

    bool allRight = true;

    std::string responseName (int index)
    {
        return "response " + std::to_string (1000000 + index).substr (1) + ".wav";
    }

    /** count short valid responses in a folder of their own, changed an hour ago. */
    struct FolderOfResponses
    {
        FolderOfResponses (const TemporaryFolder& root, int fileCount)
            : count (fileCount), path (root / std::to_string (fileCount))
        {
            std::filesystem::create_directory (path);
            const std::vector<float> response = ResponseFiles::decayingNoise (16, 1);
            for (int i = 0; i < count; ++i)
                ResponseFiles::writeMonoFloatWav (at (i), 44100, response);
            const timespec times[2] = { { 0, UTIME_OMIT }, { std::time (nullptr) - 3600, 0 } };
            utimensat (AT_FDCWD, path.c_str(), times, 0);
        }

        std::string at (int index) const    { return path + "/" + responseName (index); }

        int count;
        std::string path;
    };

    /** The product core, its binder and the editor's bitmaps, shared by every benchmark. */
    struct Scene
    {
        TestRunLoop runLoop;
        BundleBitmaps bitmaps;
        VeltoApplicationCore core;
        VeltoParameterBinder binder;

        bool setResponse (int slot, const std::string& path)
        {
            return core.setMetadataWithUndo (String::plusNumber ("IRPath", slot), Variant (String (path))).success;
        }

        std::string response (int slot) const
        {
            return core.getCurrentProgram().getMetadataValue (String::plusNumber ("IRPath", slot)).toString().toStdString();
        }
    };

    /** A panel as an instance opens it; its listings are those of a panel never opened before. */
    struct OpenPanel
    {
        explicit OpenPanel (Scene& scene)
            : host (&scene.core)
        {
            host.addSlave (editor, &scene.binder);
            host.openOffscreen();
        }
        ~OpenPanel()    { host.close(); }

        /** The slot lists the folder with the response of index selected. */
        bool shows (int slot, const FolderOfResponses& folder, int index) const
        {
            const std::vector<std::string>& rows = editor->getRowTexts (slot);
            const int selected = editor->getListView (slot)->getSelectedRow();
            return rows.size() == size_t (folder.count + 1) && selected == index + 1 && rows[size_t (selected)] == responseName (index);
        }

        PanelHost host;
        VeltoEditor* editor = new VeltoEditor;   // the host's
    };

    void check (bool right, benchmark::State& state, const char* failure)
    {
        if (! right)
        {
            allRight = false;
            state.SkipWithError (failure);
        }
    }

    void step (benchmark::State& state, Scene* scene, const FolderOfResponses* folder)
    {
        int current = folder->count / 2;
        check (scene->setResponse (0, folder->at (current)) && scene->setResponse (1, ""), state, "the core refused the response");
        OpenPanel panel (*scene);
        for (auto _ : state)
        {
            panel.editor->valueChangedForTag (VeltoEditor::nextButtonTag, 1.0f);
            panel.editor->valueChangedForTag (VeltoEditor::nextButtonTag, 0.0f);
            current = (current + 1) % folder->count;
        }
        check (scene->response (0) == folder->at (current) && panel.shows (0, *folder, current), state, "the step went wrong");
    }

    void openLists (benchmark::State& state, const FolderOfResponses* folder)
    {
        const int first = folder->count / 2, second = (first + 1) % folder->count;
        const File folderFile (String (folder->path));
        std::unique_ptr<VeltoEditor> panel;
        for (auto _ : state)
        {
            panel = std::make_unique<VeltoEditor>();
            panel->scanFolder (0, folderFile, File (String (folder->at (first))));
            panel->scanFolder (1, folderFile, File (String (folder->at (second))));
            state.PauseTiming();
            for (const auto& [slot, index] : { std::pair (0, first), std::pair (1, second) })
                check (panel->getRowTexts (slot).size() == size_t (folder->count + 1)
                           && panel->getRowTexts (slot)[size_t (index + 1)] == responseName (index),
                       state, "the lists are wrong");
            panel.reset();
            state.ResumeTiming();
        }
    }

    void openPanel (benchmark::State& state, Scene* scene, const FolderOfResponses* folder)
    {
        const int first = folder->count / 2, second = (first + 1) % folder->count;
        check (scene->setResponse (0, folder->at (first)) && scene->setResponse (1, folder->at (second)), state,
               "the core refused the responses");
        std::unique_ptr<OpenPanel> panel;
        for (auto _ : state)
        {
            panel = std::make_unique<OpenPanel> (*scene);
            state.PauseTiming();
            check (panel->shows (0, *folder, first) && panel->shows (1, *folder, second), state, "the opened panel lists wrong");
            panel.reset();
            state.ResumeTiming();
        }
    }

    /** Misses of the 50 ms target on 10,000 files and of the growth limit, with a table of both. */
    int printTargets (const RecordingReporter& reporter)
    {
        int misses = 0;
        std::printf ("\n%-16s %12s %18s %12s\n", "", "ms", "ns per n log2 n", "x smallest");
        for (const char* kind : { "Step", "OpenLists" })
        {
            double smallest = 0.0;
            for (const int count : fileCounts)
            {
                const std::string name = std::string (kind) + "/" + std::to_string (count);
                const auto found = reporter.times.find (name);
                if (found == reporter.times.end())
                    continue;
                const double milliseconds = found->second;
                const double perNLogN = milliseconds * 1e6 / (count * std::log2 (double (count)));
                smallest = smallest == 0.0 ? perNLogN : smallest;
                const bool slow = count == targetFileCount && milliseconds > targetMilliseconds;
                const bool growing = perNLogN > growthLimit * smallest;
                misses += (slow ? 1 : 0) + (growing ? 1 : 0);
                std::printf ("%-16s %12.2f %18.2f %12.2f%s\n", name.c_str(), milliseconds, perNLogN, perNLogN / smallest,
                             slow ? "  over 50 ms" : growing ? "  grows faster than n log n" : "");
            }
        }
        for (const int count : wholeOpenCounts)
        {
            const std::string name = "Open/" + std::to_string (count);
            if (const auto found = reporter.times.find (name); found != reporter.times.end())
                std::printf ("%-16s %12.2f\n", name.c_str(), found->second);
        }
        return misses;
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    TemporaryFolder root;
    std::map<int, std::unique_ptr<FolderOfResponses>> folders;
    for (const int count : fileCounts)
        folders[count] = std::make_unique<FolderOfResponses> (root, count);
    for (const int count : wholeOpenCounts)
        if (folders.count (count) == 0)
            folders[count] = std::make_unique<FolderOfResponses> (root, count);

    Scene scene;
    for (const int count : fileCounts)
        benchmark::RegisterBenchmark (("Step/" + std::to_string (count)).c_str(), step, &scene, folders[count].get())
            ->Unit (benchmark::kMillisecond);
    for (const int count : fileCounts)
        benchmark::RegisterBenchmark (("OpenLists/" + std::to_string (count)).c_str(), openLists, folders[count].get())
            ->Unit (benchmark::kMillisecond);
    for (const int count : wholeOpenCounts)
        benchmark::RegisterBenchmark (("Open/" + std::to_string (count)).c_str(), openPanel, &scene, folders[count].get())
            ->Unit (benchmark::kMillisecond);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const int misses = printTargets (reporter);
    return finishBenchmark (allRight, misses, "targets missed", commandLine);
}
