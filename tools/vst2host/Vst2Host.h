#pragma once

#include "pluginterfaces/fst/aeffectx.h"

#include <mutex>
#include <string>
#include <vector>

/** A loaded VST2 effect library (kept loaded until the process ends, so leak reports can name
    its code) and the host callback it talks to: the callback answers the
    version query with the version set here and records every automation call and I/O change it
    receives. */
class Vst2Host
{
public:
    struct Call
    {
        int opcode;
        int index;
        float value;
    };

    /** Loads the binary through a link to it in a temporary folder, which is gone again once
        the binary is loaded. Empty on success, else what went wrong. */
    std::string loadThroughLink (const std::string& binaryPath);

    /** VSTPluginMain with this host's callback, or with a null one. */
    AEffect* open (bool nullCallback = false);
    void close (AEffect* effect);

    /** ModuleExit as the library exports it: false once no module initialisation is left. */
    bool exitModule();

    VstIntPtr call (AEffect* effect, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    /** The callback's answer to the version query (2400, or 0 to refuse). */
    static void setVersionAnswer (VstIntPtr answer);
    /** The automation calls (begin, automate, end edit) and I/O changes since the last take. */
    static std::vector<Call> takeCalls();

private:
    using Main = AEffect* (*) (audioMasterCallback);
    void* handle = nullptr;
    Main pluginMain = nullptr;
    bool (*moduleExit)() = nullptr;

    static VstIntPtr callback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    static std::mutex lock;
    static VstIntPtr versionAnswer;
    static std::vector<Call> calls;
};
