/*
 * Loads the x86_64 Linux shared library inside a VST3 bundle, resolves its three exports, calls
 * ModuleEntry and keeps the factory GetPluginFactory returns. close() undoes this in reverse: it
 * releases the factory, calls ModuleExit only if ModuleEntry succeeded, then dlcloses. open()
 * calls close() first, so one object can load bundles in turn.
 */
#include "PluginModule.h"

#include <dlfcn.h>

std::string PluginModule::binaryPath (const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    // Trailing slashes are dropped but a lone "/" is kept; e.g. "/p/Delay.vst3/" gives name
    // "Delay" and "/p/Delay.vst3/Contents/x86_64-linux/Delay.so".
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const size_t slash = bundle.find_last_of ('/');
    std::string name = slash == std::string::npos ? bundle : bundle.substr (slash + 1);
    // Everything from the last ".vst3" on is erased; a name without it is used whole.
    const size_t dot = name.rfind (".vst3");
    if (dot != std::string::npos)
        name.erase (dot);
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::string PluginModule::open (const std::string& bundlePath, bool keepMapped)
{
    close();
    const std::string binary = binaryPath (bundlePath);
    // With RTLD_NODELETE the library stays mapped after dlclose.
    handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
    if (handle == nullptr)
    {
        const char* error = dlerror();
        return "dlopen of " + binary + " failed: " + (error != nullptr ? error : "no reason given");
    }
    // All three are looked up before any is checked; on failure the handle stays open until close
    // or the destructor.
    auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
    getPluginFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
    if (entry == nullptr)
        return "ModuleEntry is not exported by " + binary;
    if (moduleExit == nullptr)
        return "ModuleExit is not exported by " + binary;
    if (getPluginFactory == nullptr)
        return "GetPluginFactory is not exported by " + binary;
    if (!entry (handle))
        return "ModuleEntry returned false";
    // Set only after ModuleEntry returns true, so a failed entry never gets a ModuleExit.
    entered = true;
    pluginFactory = getPluginFactory();
    if (pluginFactory == nullptr)
        return "GetPluginFactory returned no factory";
    return {};
}

void PluginModule::releaseFactory()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();
    pluginFactory = nullptr;
}

bool PluginModule::exitModule()
{
    // Cleared first, so close does not call ModuleExit a second time.
    entered = false;
    return moduleExit != nullptr && moduleExit();
}

void PluginModule::close()
{
    releaseFactory();
    if (entered)
        exitModule();
    if (handle != nullptr)
        dlclose (handle);
    handle = nullptr;
    moduleExit = nullptr;
    getPluginFactory = nullptr;
}
