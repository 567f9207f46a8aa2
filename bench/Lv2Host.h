#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/**
    A small LV2 host for one stereo effect, through lilv: the plug-in instantiated at a sample
    rate with the features effects ask for (URID map, options with the largest block, a worker),
    every port connected, control inputs at their defaults until set, files handed over as a host
    hands them (a patch:Set of a path property on the control atom port). The worker runs its jobs
    on the calling thread right after the block that scheduled them, so that all of the plug-in's
    work, loading included, is on the thread that runs it.
*/
class Lv2Host
{
public:
    /** Empty on success, else what went wrong. The world, with every bundle loaded, may serve
        several hosts and must outlive them. */
    std::string open (LilvWorld* world, const char* pluginUri, double sampleRate, int largestBlock);

    ~Lv2Host();

    /** The value of a control port, an input as set or an output as the plug-in left it; -1 for
        no such port. */
    float control (const std::string& symbol) const;
    bool setControl (const std::string& symbol, float value);

    /** The control inputs, symbol and value, in the plug-in's order. */
    std::vector<std::pair<std::string, float>> controls() const;

    /** Hands the plug-in a file through the writable path property whose URI ends in "#" and
        suffix, at the next block; false when there is no such property. */
    bool setPath (const std::string& suffix, const std::string& path);

    /** Runs one block (at most the largest block), then the worker's jobs and their responses. */
    void run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

private:
    struct Port
    {
        std::string symbol;
        bool input = false, audio = false, control = false, atom = false;
        float value = 0;
    };

    LV2_URID map (const char* uri);
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
    void writeMessages();

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;

    std::mutex uridMutex;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map uridMap { this, mapUri };
    LV2_Worker_Schedule schedule { this, scheduleWork };
    LV2_Atom_Forge forge {};
    LV2_URID uridSequence = 0, uridChunk = 0, uridPatchSet = 0, uridPatchProperty = 0, uridPatchValue = 0;
    int32_t blockLength = 0;
    float rate = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    std::vector<Port> ports;
    std::map<std::string, std::size_t> bySymbol;
    std::vector<std::vector<uint64_t>> atomBuffers;   // 8-byte aligned, as atoms are
    std::size_t controlIn = SIZE_MAX, controlOut = SIZE_MAX;
    std::vector<std::string> pathProperties;
    std::vector<std::pair<LV2_URID, std::string>> pendingPaths;
    std::vector<std::vector<uint8_t>> jobs, responses;
};
