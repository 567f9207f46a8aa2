// A slot's response browser on a large folder, as a user with a big library of responses meets
// it: folders of 1,000, 10,000 and 100,000 short WAV files that have not changed for an hour.
//
//   Step/n       a press on ">": the next response is loaded into the core and the list shown
//                again from the folder's listing, which is not read again while the folder is
//                unchanged;
//   OpenLists/n  what opening the panel spends on its two lists, both slots' responses in the
//                folder, for a panel that has listed nothing yet: each slot reads the folder, one
//                look at each entry, and sorts it;
//   Open/n       the whole editor opened as a host opens it, for 2 and 10,000 files: the frame
//                and the panel built, both lists, and the whole window drawn once, as its first
//                paint does (everything but making the X window, which draws nothing). It is a
//                new instance's editor, so its panel lists the folder; another instance's editor
//                was opened before in the process. That first open, which decodes the bitmaps,
//                is printed apart;
//   Reopen/n     the same, for an editor closed and opened again on the unchanged folder.
//
// Targets: a step, the open's lists and the whole opens on 10,000 files take 50 ms at most, and
// the step's and the lists' cost grows no faster than n log n: each size's time divided by
// n log2 n is at most 2x that of the smallest. Every step and open is checked (the response set,
// the list and its selected row, and each open's picture against the first's, to the byte): a
// wrong result exits non-zero, and so does a missed target unless --report-target-misses is
// given.

#include "PanelTestSupport.h"

#include "bench/BenchmarkSupport.h"
#include "editors/frame/DefaultGUIWrapper.h"
#include "engine/GUIWrapperParameterBinder.h"
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/COffscreenContext.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    // The frame's margin around the panel, as the product builds its editor.
    constexpr double frameMargin = 1;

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

    /** An instance's editor as the product builds it, the panel attached to the frame, opened
        without a window: a window adds an X window and the painting of its back buffer onto it. */
    class OffscreenEditor : public DefaultGUIWrapper
    {
    public:
        OffscreenEditor (VeltoApplicationCore& core, ParameterBinder& frameBinder, ParameterBinder& panelBinder)
            : DefaultGUIWrapper (&core, &frameBinder, VeltoEditor::panelWidth, VeltoEditor::panelHeight, frameMargin)
        {
            setZoomEnabled (true);
            addSlave (panel, &panelBinder);
        }

        /** Every view built as open builds them, then the whole window drawn as its first paint draws it. */
        void openAndDraw()
        {
            frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, getWidth(), getHeight()), this);
            createContents (frame);
            frame->setZoom (1.0);
            opened = true;
            picture.reset (VSTGUI::COffscreenContext::create (VSTGUI::CPoint (getWidth(), getHeight())));
            frame->platformDrawRect (picture.get(), frame->getViewSize());
        }

        /** The picture's pixels, to compare one open's with another's. */
        std::string_view pixels() const
        {
            cairo_surface_t* image = picture->getSurface();
            cairo_surface_flush (image);
            return { reinterpret_cast<const char*> (cairo_image_surface_get_data (image)),
                     size_t (cairo_image_surface_get_stride (image)) * size_t (cairo_image_surface_get_height (image)) };
        }

        VeltoEditor* panel = new VeltoEditor;   // the frame's
        std::unique_ptr<VSTGUI::COffscreenContext> picture;
    };

    /** The product core, its binders, the editor's bitmaps and one instance's whole editor, shared by every benchmark. */
    struct Scene
    {
        TestRunLoop runLoop;
        BundleBitmaps bitmaps;
        VeltoApplicationCore core;
        VeltoParameterBinder binder;
        GUIWrapperParameterBinder frameBinder;
        OffscreenEditor editor { core, frameBinder, binder };
        /** Per folder size, the picture every open of the editor on that folder must draw to the byte. */
        std::map<int, std::string> pictures;
        double firstOpenMilliseconds = 0.0;

        /** The process's first open, on both slots' responses in the folder, which finds no bitmap
            decoded yet: its picture is the one later opens on that folder must draw. */
        bool openFirst (const FolderOfResponses& folder);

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

    /** Opens the editor and checks its lists and picture; false when either is wrong. */
    bool opensRight (benchmark::State& state, Scene& scene, OffscreenEditor& editor, const FolderOfResponses& folder)
    {
        const int first = folder.count / 2, second = (first + 1) % folder.count;
        editor.openAndDraw();
        state.PauseTiming();
        const bool lists = editor.panel->getRowTexts (0).size() == size_t (folder.count + 1)
                        && editor.panel->getRowTexts (1)[size_t (second + 1)] == responseName (second)
                        && editor.panel->getListView (0)->getSelectedRow() == first + 1;
        // Compared in place: a copy would change what the heap holds for the next open.
        const auto [reference, firstOfFolder] = scene.pictures.try_emplace (folder.count, editor.pixels());
        const bool picture = firstOfFolder || reference->second == editor.pixels();
        editor.close();
        state.ResumeTiming();
        return lists && picture;
    }

    bool setResponses (Scene& scene, const FolderOfResponses& folder)
    {
        const int first = folder.count / 2, second = (first + 1) % folder.count;
        return scene.setResponse (0, folder.at (first)) && scene.setResponse (1, folder.at (second));
    }

    bool Scene::openFirst (const FolderOfResponses& folder)
    {
        if (! setResponses (*this, folder))
            return false;
        const auto start = std::chrono::steady_clock::now();
        editor.openAndDraw();
        firstOpenMilliseconds = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        pictures[folder.count] = editor.pixels();
        editor.close();
        return true;
    }

    /** Another instance's editor opened for the first time: its panel lists the folder. */
    void openEditor (benchmark::State& state, Scene* scene, const FolderOfResponses* folder)
    {
        check (setResponses (*scene, *folder), state, "the core refused the responses");
        for (auto _ : state)
        {
            state.PauseTiming();
            auto editor = std::make_unique<OffscreenEditor> (scene->core, scene->frameBinder, scene->binder);
            state.ResumeTiming();
            check (opensRight (state, *scene, *editor, *folder), state, "the opened editor lists or draws wrong");
            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    /** The same editor closed and opened again on the unchanged folder. */
    void reopenEditor (benchmark::State& state, Scene* scene, const FolderOfResponses* folder)
    {
        check (setResponses (*scene, *folder), state, "the core refused the responses");
        for (auto _ : state)
            check (opensRight (state, *scene, scene->editor, *folder), state, "the reopened editor lists or draws wrong");
    }

    /** Misses of the 50 ms targets on 10,000 files and of the growth limit, with a table of both. */
    int printTargets (const RecordingReporter& reporter, double firstOpenMilliseconds)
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
        for (const char* kind : { "Open", "Reopen" })
            for (const int count : wholeOpenCounts)
            {
                const std::string name = std::string (kind) + "/" + std::to_string (count);
                const auto found = reporter.times.find (name);
                if (found == reporter.times.end())
                    continue;
                const bool slow = count == targetFileCount && found->second > targetMilliseconds;
                misses += slow ? 1 : 0;
                std::printf ("%-16s %12.2f%s\n", name.c_str(), found->second, slow ? "  over 50 ms" : "");
            }
        std::printf ("%-16s %12.2f  (the process's first, decoding the bitmaps; no target)\n", "first Open/2", firstOpenMilliseconds);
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
    if (! scene.openFirst (*folders[wholeOpenCounts[0]]))
    {
        std::printf ("FAILED: the core refused the responses\n");
        return 1;
    }
    for (const int count : fileCounts)
        benchmark::RegisterBenchmark (("Step/" + std::to_string (count)).c_str(), step, &scene, folders[count].get())
            ->Unit (benchmark::kMillisecond);
    for (const int count : fileCounts)
        benchmark::RegisterBenchmark (("OpenLists/" + std::to_string (count)).c_str(), openLists, folders[count].get())
            ->Unit (benchmark::kMillisecond);
    for (const int count : wholeOpenCounts)
        benchmark::RegisterBenchmark (("Open/" + std::to_string (count)).c_str(), openEditor, &scene, folders[count].get())
            ->Unit (benchmark::kMillisecond);
    for (const int count : wholeOpenCounts)
        benchmark::RegisterBenchmark (("Reopen/" + std::to_string (count)).c_str(), reopenEditor, &scene, folders[count].get())
            ->Unit (benchmark::kMillisecond);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const int misses = printTargets (reporter, scene.firstOpenMilliseconds);
    return finishBenchmark (allRight, misses, "targets missed", commandLine);
}
