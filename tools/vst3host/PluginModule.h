#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

/** A loaded VST3 bundle: dlopen of Name.vst3/Contents/x86_64-linux/Name.so, ModuleEntry, then its
    factory; close() releases the factory, calls ModuleExit and unloads. */
class PluginModule
{
public:
    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using FactoryFunction = Steinberg::IPluginFactory* (*)();

    ~PluginModule() { close(); }

    /** Empty on success, else what went wrong. keepMapped leaves the binary and the libraries it
        brought mapped after close, so what they keep for the whole process is not taken for a leak. */
    std::string open (const std::string& bundlePath, bool keepMapped = false);
    void close();

    /** The factory the module handed out at open; the module keeps its reference. */
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }

    /** GetPluginFactory again: a new reference for the caller. */
    Steinberg::IPluginFactory* getFactory() const { return getPluginFactory(); }

    /** Drops the module's own reference to its factory. */
    void releaseFactory();

    /** ModuleExit as the bundle exports it; open() already matched one entry. */
    bool exitModule();

    /** The binary inside a bundle folder. */
    static std::string binaryPath (const std::string& bundlePath);

private:
    void* handle = nullptr;
    Exit moduleExit = nullptr;
    FactoryFunction getPluginFactory = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    bool entered = false;
};
