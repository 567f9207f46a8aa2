#include "Vst2Host.h"

#include <dlfcn.h>

std::mutex Vst2Host::lock;
VstIntPtr Vst2Host::versionAnswer = kVstVersion;
std::vector<Vst2Host::Call> Vst2Host::calls;

std::string Vst2Host::load (const std::string& binaryPath)
{
    handle = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::string ("cannot load: ") + dlerror();
    pluginMain = reinterpret_cast<Main> (dlsym (handle, "VSTPluginMain"));
    moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    if (pluginMain == nullptr)
        return "VSTPluginMain is not exported";
    if (moduleExit == nullptr)
        return "ModuleExit is not exported";
    return {};
}

AEffect* Vst2Host::open (bool nullCallback)
{
    return pluginMain (nullCallback ? nullptr : callback);
}

void Vst2Host::close (AEffect* effect)
{
    if (effect != nullptr)
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
}

bool Vst2Host::exitModule()
{
    return moduleExit();
}

VstIntPtr Vst2Host::call (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

void Vst2Host::setVersionAnswer (VstIntPtr answer)
{
    std::lock_guard<std::mutex> guard (lock);
    versionAnswer = answer;
}

std::vector<Vst2Host::Call> Vst2Host::takeCalls()
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<Call> taken;
    taken.swap (calls);
    return taken;
}

VstIntPtr Vst2Host::callback (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    std::lock_guard<std::mutex> guard (lock);
    if (opcode == audioMasterVersion)
        return versionAnswer;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        calls.push_back ({ opcode, index, opt });
    return 0;
}
