/*
 * Loads a VST2 effect library through a temporary symlink, resolves its VSTPluginMain and
 * ModuleExit exports, and forwards host calls to an effect's dispatcher. One static callback is
 * shared by every effect the library opens. It answers audioMasterVersion with a settable value
 * and queues automation and I/O-change notices under one mutex until takeCalls drains them.
 * loadThroughLink must have succeeded before open or exitModule are called, since both call the
 * resolved pointers directly.
 */
#include "Vst2Host.h"

#include "adapters/vst2/Vst2Extensions.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

std::mutex Vst2Host::lock;
// The callback answers the version query with kVstVersion until setVersionAnswer changes it.
VstIntPtr Vst2Host::versionAnswer = kVstVersion;
std::vector<Vst2Host::Call> Vst2Host::calls;

std::string Vst2Host::loadThroughLink (const std::string& binaryPath)
{
    // realpath allocates its result with malloc, hence the std::free once the link is made.
    char* target = realpath (binaryPath.c_str(), nullptr);
    if (target == nullptr)
        return "cannot find " + binaryPath;
    // mkdtemp rewrites the trailing XXXXXX in place, so this must be a writable array; afterwards
    // it names the created folder.
    char folder[] = "/tmp/velto-vst2-host-XXXXXX";
    // An empty link marks that the folder could not be made; otherwise the link keeps the binary's
    // own file name.
    const std::string link = mkdtemp (folder) == nullptr ? std::string() : std::string (folder) + "/" + basename (target);
    const bool linked = !link.empty() && symlink (target, link.c_str()) == 0;
    std::free (target);
    if (linked)
        handle = dlopen (link.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The link and folder are removed whether or not dlopen worked; a loaded library stays mapped
    // after its path is gone.
    if (!link.empty())
    {
        unlink (link.c_str());
        rmdir (folder);
    }
    if (!linked)
        return "cannot link to " + binaryPath + " in a temporary folder";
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

// All shared state is read and written under lock. Every opcode other than the version query gets
// 0.
VstIntPtr Vst2Host::callback (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    std::lock_guard<std::mutex> guard (lock);
    if (opcode == audioMasterVersion)
        return versionAnswer;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit
        || opcode == Vst2Extensions::audioMasterIOChanged)
        calls.push_back ({ opcode, index, opt });
    return 0;
}
