#pragma once

#include "CheckReport.h"
#include "PluginInstance.h"
#include "PluginModule.h"

#include <memory>

/** What every group of checks shares: the report, the loaded module, the processor class found
    in its factory and the host context instances are initialised with. */
struct HostSession
{
    CheckReport& report;
    PluginModule& module;
    Steinberg::TUID processorClass;
    Steinberg::FUnknown* hostContext;

    /** A new instance, created; null after a FAIL line naming why. */
    std::unique_ptr<PluginInstance> createInstance (const std::string& purpose,
                                                    PluginInstance::Link link = PluginInstance::Link::proxies,
                                                    Steinberg::FUnknown* context = nullptr);
};

/** A group of checks on one instance; the host runs every group on one shared instance and
    again on a fresh instance each. */
using CheckGroup = void (*) (HostSession& session, PluginInstance& instance);

void runFactoryChecks (HostSession& session, PluginInstance& instance);
void runParameterChecks (HostSession& session, PluginInstance& instance);
void runBusChecks (HostSession& session, PluginInstance& instance);
void runLifecycleChecks (HostSession& session, PluginInstance& instance);
void runCallOrderChecks (HostSession& session, PluginInstance& instance);
void runProcessing32Checks (HostSession& session, PluginInstance& instance);
void runProcessing64Checks (HostSession& session, PluginInstance& instance);
void runStateChecks (HostSession& session, PluginInstance& instance);
void runEditorChecks (HostSession& session, PluginInstance& instance);

/** The module's own lifetime, once at the end: factory reuse and renewal, ModuleExit's count. */
void runModuleChecks (CheckReport& report, PluginModule& module);

/** The audio module class of the factory: its ID, or false with a FAIL line. */
bool findProcessorClass (CheckReport& report, Steinberg::IPluginFactory* factory, Steinberg::TUID cid);

/** Text for a result code, "0 (ok)". */
std::string resultText (Steinberg::tresult result);
