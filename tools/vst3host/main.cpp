// The project's own headless VST3 host: loads a bundle by path and either runs every check on it
// ("check"), the checks that need no X server on fresh instances ("quick"), prints its factory
// ("info"), or renders a WAV file through it ("render").
#include "FactoryInfo.h"
#include "HostSession.h"
#include "Renderer.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Steinberg;

namespace
{
/** The audio module class of the factory: its ID, or false with a FAIL line. */
bool findProcessorClass (CheckReport& report, IPluginFactory* factory, TUID cid)
{
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (cid, info.cid, sizeof (TUID));
            return true;
        }
    }
    report.check ("Factory: an audio module class", false, "a class of category \"Audio Module Class\"", "none");
    return false;
}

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

/** Every group on one shared instance and again on fresh ones; quick: fresh ones alone, and no
    group that needs an X server. */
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
            if (!quick)
            {
                report.setScope ("shared instance");
                if (std::unique_ptr<PluginInstance> shared = session.createInstance ("all checks"))
                    for (const NamedGroup& group : groups)
                    {
                        report.running (group.name);
                        group.run (session, *shared);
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
                          "       velto-vst3-host render [--block <frames>] <bundle.vst3> <input.wav> <output.wav> [<state file>]\n");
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
    return usage();
}
