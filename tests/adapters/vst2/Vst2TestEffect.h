#pragma once

#include "adapters/vst2/Vst2Extensions.h"
#include "pluginterfaces/fst/aeffectx.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** A VST2 effect driven as a host would: made by an entry with a callback that answers the
    version query and writes down the edits and I/O changes it is told of, resumed for 32-bit
    stereo blocks of one size, and closed at the end. */
struct Vst2TestEffect
{
    using Entry = AEffect* (*) (audioMasterCallback);
    static constexpr int frames = 256;

    struct Edit
    {
        int opcode;
        int index;
        float value;
        bool operator== (const Edit&) const = default;
    };
    static inline std::atomic<int> automateCalls { 0 };
    static inline std::atomic<int> ioChanges { 0 };
    static inline std::mutex editLock;
    static inline std::vector<Edit> edits;

    static VstIntPtr host (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
    {
        if (opcode == audioMasterAutomate)
            ++automateCalls;
        if (opcode == Vst2Extensions::audioMasterIOChanged)
            ++ioChanges;
        if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        {
            const std::lock_guard<std::mutex> guard (editLock);
            edits.push_back ({ opcode, index, opt });
        }
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }

    /** The edits the host was told of since the last take. */
    static std::vector<Edit> takeEdits()
    {
        const std::lock_guard<std::mutex> guard (editLock);
        std::vector<Edit> taken;
        taken.swap (edits);
        return taken;
    }

    explicit Vst2TestEffect (Entry entry) : effect (entry (host))
    {
        for (int i = 0; i < frames; ++i)
        {
            left[size_t (i)] = float (i % 17) / 17.0f - 0.5f;
            right[size_t (i)] = float (i % 5) / 5.0f - 0.5f;
        }
        if (effect == nullptr)
            return;
        call (effSetSampleRate, 0, nullptr, 48000.0f);
        call (effSetBlockSize, frames);
        call (effMainsChanged, 1);
    }
    ~Vst2TestEffect()
    {
        if (effect != nullptr)
            call (effClose);
    }
    Vst2TestEffect (const Vst2TestEffect&) = delete;
    Vst2TestEffect& operator= (const Vst2TestEffect&) = delete;

    VstIntPtr call (int opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f, int index = 0)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }
    void process() { effect->processReplacing (effect, inputs, outputs, frames); }
    bool passesInput() const { return outLeft == left && outRight == right; }

    /** Runs automation on a thread of its own while another thread processes blocks and this
        one, as the host's main thread, reads the store and calls the editor idle. */
    void automateWhileProcessing (const std::function<void()>& automation, int readIndex)
    {
        std::atomic<bool> done { false };
        std::thread audio ([&] {
            while (!done)
                process();
        });
        std::thread automating (automation);
        for (int i = 0; i < 200; ++i)
        {
            effect->getParameter (effect, readIndex);
            call (effEditIdle);
        }
        automating.join();
        done = true;
        audio.join();
    }

    AEffect* effect;
    std::vector<float> left = std::vector<float> (frames), right = std::vector<float> (frames);
    std::vector<float> outLeft = std::vector<float> (frames), outRight = std::vector<float> (frames);
    float* inputs[2] = { left.data(), right.data() };
    float* outputs[2] = { outLeft.data(), outRight.data() };
};
