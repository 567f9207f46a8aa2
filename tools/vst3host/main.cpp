// The project's own headless VST3 host: loads a bundle by path and either runs every check on it
// ("check"), every check but the editor's, which need an X server ("quick"), prints its factory
// ("info"), renders a WAV file through it ("render"), or checks its editor in a real window
// ("check-window").
#include "FactoryInfo.h"
#include "HostSession.h"
#include "Renderer.h"
#include "WindowChecks.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
struct NamedGroup
{
    const char* name;
    CheckGroup run;
};

const NamedGroup groups[] = {
    { "Factory", runFactoryChecks },     { "Parameters", runParameterChecks },
    { "Buses", runBusChecks },           { "Lifecycle", runLifecycleChecks },
    { "Calls", runCallOrderChecks },     { "Processing 32-bit", runProcessing32Checks },
    { "Processing 64-bit", runProcessing64Checks }, { "State", runStateChecks },
    { "Editor", runEditorChecks },
};

/** After a group: whether the plug-in asked for a restart inside one of the host's set-up calls. */
void checkSetUpRestarts (CheckReport& report, PluginInstance& instance, const char* group)
{
    const std::vector<std::string> inside = instance.handler.takeRestartsInsideSetUp();
    std::string list;
    for (const std::string& call : inside)
        list += (list.empty() ? "" : ", ") + call;
    report.check (std::string (group) + ": no restart asked inside initialize, setBusArrangements, setupProcessing or setActive",
                  inside.empty(), "none", inside.empty() ? "none" : format ("%zu: ", inside.size()) + list);
}

/** Every group in sequence on one shared instance, its component terminated and initialised
    between groups as the format's validator does, then again on fresh instances; quick: without
    the editor's group, the one that needs an X server. */
int check (const std::string& bundle, bool quick)
{
    CheckReport report;
    report.setScope ("module");
    PluginModule module;
    const std::string error = module.open (bundle);
    if (!report.check ("Module: loads", error.empty(), "dlopen, ModuleEntry and GetPluginFactory succeed", error.empty() ? "loaded" : error))
        return report.finish();

    // The SDK's host application is not reference counted: it lives as long as the checks.
    Vst::HostApplication host;
    {
        HostSession session { report, module, {}, &host };
        if (findProcessorClass (report, module.factory(), session.processorClass))
        {
            report.setScope ("shared instance");
            if (std::unique_ptr<PluginInstance> shared = session.createInstance ("all checks"))
            {
                bool first = true;
                for (const NamedGroup& group : groups)
                    if (!quick || group.run != runEditorChecks)
                    {
                        report.running (group.name);
                        if (!first)
                        {
                            const std::string failed = shared->reinitializeComponent();
                            report.check (std::string ("Sequence: the component terminated and initialised before ") + group.name,
                                          failed.empty(), "both calls 0 (ok)", failed.empty() ? "both calls 0 (ok)" : failed);
                        }
                        first = false;
                        group.run (session, *shared);
                        checkSetUpRestarts (report, *shared, group.name);
                    }
            }
            report.setScope ("fresh instance");
            for (const NamedGroup& group : groups)
                if (quick && group.run == runEditorChecks)
                    continue;
                else if (std::unique_ptr<PluginInstance> fresh = session.createInstance (group.name))
                {
                    report.running (group.name);
                    group.run (session, *fresh);
                    checkSetUpRestarts (report, *fresh, group.name);
                }
        }
    }
    report.setScope ("module");
    runModuleChecks (report, module);
    module.close();
    return report.finish();
}

int info (const std::string& bundle)
{
    PluginModule module;
    const std::string error = module.open (bundle);
    if (!error.empty())
    {
        std::fprintf (stderr, "velto-vst3-host: %s\n", error.c_str());
        return 1;
    }
    FactoryInfo::print (module.factory());
    module.close();
    return 0;
}

int usage()
{
    std::fprintf (stderr, "usage: velto-vst3-host check <bundle.vst3>\n"
                          "       velto-vst3-host quick <bundle.vst3>\n"
                          "       velto-vst3-host info <bundle.vst3>\n"
                          "       velto-vst3-host render [--block <frames>] <bundle.vst3> <input.wav> <output.wav> [<state file>]\n"
                          "       velto-vst3-host check-window <bundle.vst3> <state file> <picture.png> <add x,y>\n"
                          "                                    <knob x,y,drag distance> <value label x,y,width,height>\n");
    return 64;
}

/** The render mode's block size: 512, or the number after --block (1 to 8192). */
int blockOption (int& argc, char**& argv)
{
    if (argc < 4 || std::strcmp (argv[2], "--block") != 0)
        return 512;
    char* end = nullptr;
    const long frames = std::strtol (argv[3], &end, 10);
    argv += 2;
    argc -= 2;
    return end != nullptr && *end == 0 && frames >= 1 && frames <= 8192 ? int (frames) : 0;
}
}

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "check") == 0)
        return check (argv[2], false);
    if (argc == 3 && std::strcmp (argv[1], "quick") == 0)
        return check (argv[2], true);
    if (argc == 3 && std::strcmp (argv[1], "info") == 0)
        return info (argv[2]);
    if (argc >= 2 && std::strcmp (argv[1], "render") == 0)
    {
        const int block = blockOption (argc, argv);
        if (block > 0 && (argc == 5 || argc == 6))
            return Renderer::render (argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr, block);
    }
    WindowPlan plan;
    if (argc == 8 && std::strcmp (argv[1], "check-window") == 0 && plan.parse (argv + 2))
        return runWindowChecks (plan);
    return usage();
}
