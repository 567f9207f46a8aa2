#pragma once

#include "framework/core/AudioApplicationHostHandler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

/** A host that keeps every edit it hears of to send back to the processing, as hosts echo an
    editor's edits: takeEcho hands them out in order, on the audio thread or wherever a test
    plays the host. A single-writer, single-reader ring. */
class EchoingHost : public AudioApplicationHostHandler
{
public:
    /** Audio thread: the next echo, if any. */
    bool takeEcho (int& index, float& value)
    {
        const uint32_t read = taken.load (std::memory_order_relaxed);
        if (read == sent.load (std::memory_order_acquire))
            return false;
        index = echoes[read % echoes.size()].first;
        value = echoes[read % echoes.size()].second;
        taken.store (read + 1, std::memory_order_release);
        return true;
    }

    bool allEchoed() const { return taken.load (std::memory_order_acquire) == sent.load (std::memory_order_acquire); }

    void performEdit (int index, float value) override
    {
        const uint32_t write = sent.load (std::memory_order_relaxed);
        while (write - taken.load (std::memory_order_acquire) == echoes.size())
            std::this_thread::yield();
        echoes[write % echoes.size()] = { index, value };
        sent.store (write + 1, std::memory_order_release);
    }

    bool getTimeInfo (TimeInfo&) override { return false; }
    bool getTempoAndTimeSignature (TempoInfo&) override { return false; }
    void beginEdit (int) override {}
    void endEdit (int) override {}
    void latencyChanged (int) override {}
    void tailChanged (int) override {}
    void markDirty() override {}
    Result setAudioDeviceSettings (const AudioDeviceProperties&, const AudioDeviceProperties&, const AudioDeviceSettings&) override
    {
        return operationNotSupported();
    }
    Result getAudioDeviceSettings (AudioDeviceProperties&, AudioDeviceProperties&, AudioDeviceSettings&) override
    {
        return operationNotSupported();
    }
    AudioDeviceProvider* getAudioDeviceProvider() override { return nullptr; }

private:
    std::array<std::pair<int, float>, 256> echoes {};
    std::atomic<uint32_t> sent { 0 };
    std::atomic<uint32_t> taken { 0 };
};
