/*
 * Checks the module's own lifetime at the end of a run. A second GetPluginFactory must give the
 * same factory, and a factory obtained after the last reference is gone must answer with the same
 * class count. ModuleExit must succeed once and then fail.
 */
#include "HostSession.h"

using namespace Steinberg;

void runModuleChecks (CheckReport& report, PluginModule& module)
{
    IPluginFactory* kept = module.factory();
    // The reference this call hands out is released right after the comparison, so only the kept
    // one remains.
    IPluginFactory* again = module.getFactory();
    report.check ("Module: GetPluginFactory twice gives the same factory", again == kept, "the same factory",
                  again == kept ? "the same factory" : "another one");
    if (again != nullptr)
        again->release();

    // The last reference goes: the module must build a new factory, not hand out the freed one.
    const int32 classes = kept->countClasses();
    module.releaseFactory();
    IPluginFactory* renewed = module.getFactory();
    PFactoryInfo info {};
    const bool usable = renewed != nullptr && renewed->getFactoryInfo (&info) == kResultOk && renewed->countClasses() == classes;
    report.check ("Module: GetPluginFactory after the last release", usable, format ("a working factory with %d classes", int (classes)),
                  renewed == nullptr ? "none" : (usable ? "a working factory" : "a factory that does not answer"));
    if (renewed != nullptr)
        renewed->release();

    const bool exited = module.exitModule();
    const bool exitedAgain = module.exitModule();
    report.check ("Module: ModuleExit matches ModuleEntry", exited && !exitedAgain, "true, then false without an entry",
                  format ("%s, then %s", exited ? "true" : "false", exitedAgain ? "true" : "false"));
}
