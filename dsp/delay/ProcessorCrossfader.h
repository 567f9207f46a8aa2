#pragma once

#include "containers/OwnedPointersArray.h"
#include "dsp/delay/ConcurrentObject.h"
#include "dsp/delay/CrossfadeCurve.h"
#include "dsp/delay/SampleCount.h"
#include "platform/memory/AlignedMemory.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

/**
    Changes a processor's settings while audio runs, without clicks: a change goes to an idle
    twin of the processor, which is then faded in over 10 ms while the one heard fades out.

    Processor is built from (sample rate, delay in samples) and offers applyChange(type, value),
    getSetting(type), process(input, output, count), reset(), setSampleRate(rate),
    getSampleRate() and copyRecentInputs(other); DelayMixer is the one in use.

    @code
    ProcessorCrossfader<DelayMixer<float>, float> delay(44100.0f);
    delay.addMailbox(DelayMixer<float>::delayInMilliseconds, -1.0f);   // setup
    delay.setBlockSize(512);
    delay.postChange(DelayMixer<float>::delayInMilliseconds, 5.0f);    // any one thread
    delay.process(samples, samples, 512);                              // audio thread
    @endcode

    A change type with a mailbox travels through it and is faded in at the start of the next
    block; one without (or any change while the crossfader is disabled) is applied to both
    processors at once, which for a delay may reallocate and so must not race with process().
*/
template <typename Processor, typename T>
class ProcessorCrossfader
{
public:
    struct ParameterChange
    {
        int type;
        float value;
    };

    explicit ProcessorCrossfader(float sampleRate)
        : processors{std::make_unique<Processor>(sampleRate, SampleCount::truncated(sampleRate)),
                     std::make_unique<Processor>(sampleRate, SampleCount::truncated(sampleRate))},
          fadeLength(atLeastOne(SampleCount::rounded(sampleRate * 10.0f / 1000.0f))),
          step(1.0f / static_cast<float>(fadeLength))
    {
    }

    ProcessorCrossfader(const ProcessorCrossfader&) = delete;
    ProcessorCrossfader& operator=(const ProcessorCrossfader&) = delete;

    virtual ~ProcessorCrossfader() = default;

    /** Setup: changes of this type will travel through a mailbox holding initialValue at first. */
    void addMailbox(int type, float initialValue) { mailboxes.add(new Mailbox(type, initialValue)); }

    /** Writer side: a change for the next block's fade, or one applied at once (see above). */
    void postChange(int type, float value)
    {
        if (isEnabled())
            for (Mailbox* mailbox : mailboxes)
                if (mailbox->type == type)
                {
                    mailbox->changes.post({type, value});
                    posted.store(true, std::memory_order_release);
                    return;
                }

        // Both processors by their fixed places: which one is heard may change meanwhile.
        for (const std::unique_ptr<Processor>& processor : processors)
            processor->applyChange(type, value);
    }

    // Switched by the owner while both threads may be running.
    void setEnabled(bool shouldFade) { enabled.store(shouldFade, std::memory_order_relaxed); }
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }

    /** Chooses the fade's shape (see CrossfadeCurve); setup only. */
    void setCurve(int curveNumber) { curve = curveNumber; }

    /** Makes room for blocks of up to this many samples (rounded up to a power of two). */
    void setBlockSize(int blockSize)
    {
        if (blockSize <= 0)
            return;
        int size = 1;
        while (size < blockSize && size < SampleCount::maximum)
            size *= 2;
        if (size > scratchSize)
        {
            scratch = allocateAligned<T>(static_cast<std::size_t>(size));
            if (!scratch)
                throw std::bad_alloc();
            scratchSize = size;
        }
    }

    /** Keeps the fade's duration and both processors' settings; not while processing. */
    void setSampleRate(float newRate)
    {
        if (!(newRate > 0.0f) || !std::isfinite(newRate))
            return;
        const float oldRate = current().getSampleRate();
        const float durationInMilliseconds =
            oldRate > 0.0f ? static_cast<float>(std::int64_t(fadeLength) * 1000) / oldRate : 10.0f;
        fadeLength = atLeastOne(SampleCount::rounded(durationInMilliseconds * newRate / 1000.0f));
        step = 1.0f / static_cast<float>(fadeLength);
        position = 0;
        current().setSampleRate(newRate);
        next().setSampleRate(newRate);
    }

    /** Silences both processors; a fade in progress starts again from its beginning. */
    void reset()
    {
        current().reset();
        next().reset();
        position = 0;
    }

    /** Reader side, for a chain started afresh: silences both processors like reset, but the
        changes waiting in the mailboxes and a fade in progress take effect at once, so the
        chain plays its settings from the first sample instead of fading into them. */
    void settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            adoptChanges();
            if (fading)
                endFade();
        }
        reset();
    }

    /** Audio thread: input and output may be one buffer. */
    void process(const T* input, T* output, int count)
    {
        adoptChanges();

        if (!fading)
        {
            current().process(input, output, count);
            return;
        }

        if (scratchSize == 0)
        {
            // No room to mix in: switch over at once, still without a gap in the signal.
            next().process(input, output, count);
            position = fadeLength;
        }
        else
        {
            for (int done = 0; done < count;)
            {
                const int chunk = count - done < scratchSize ? count - done : scratchSize;
                // The incoming processor reads the input before an in-place outgoing one overwrites it.
                next().process(input + done, scratch.get(), chunk);
                current().process(input + done, output + done, chunk);
                mixIn(output + done, chunk);
                done += chunk;
            }
        }

        if (position >= fadeLength)
            endFade();
    }

    bool isFading() const { return fading; }
    int getFadeLength() const { return fadeLength; }
    const Processor& getCurrentProcessor() const { return current(); }
    const Processor& getNextProcessor() const { return next(); }

private:
    /** One change type's hand-over from the posting thread to the audio thread. */
    struct Mailbox
    {
        Mailbox(int changeType, float initialValue)
            : type(changeType),
              changes(ParameterChange{changeType, initialValue})
        {
        }

        const int type;
        ConcurrentObject<ParameterChange> changes;
    };

    Processor& current() { return *processors[heard]; }       // heard when no fade runs; fades out
    Processor& next() { return *processors[1 - heard]; }      // receives the changes; fades in
    const Processor& current() const { return *processors[heard]; }
    const Processor& next() const { return *processors[1 - heard]; }

    static int atLeastOne(int count) { return count > 0 ? count : 1; }

    void adoptChanges()
    {
        // Changes posted during a fade wait in their mailboxes; only the latest of each survives.
        if (!isEnabled() || fading)
            return;
        // Most blocks find nothing posted: the mailboxes, each apart in memory, are left unread.
        // A change posted while they are read sets the flag again for the next block.
        if (!posted.load(std::memory_order_relaxed) || !posted.exchange(false, std::memory_order_acquire))
            return;

        for (Mailbox* mailbox : mailboxes)
        {
            if (!mailbox->changes.adopt())
                continue;
            const ParameterChange& change = mailbox->changes.current();
            if (change.value == current().getSetting(change.type))
                continue;
            next().applyChange(change.type, change.value);
            fading = true;
        }

        // The incoming processor goes on from the same past as the one heard, so the fade
        // joins two delayed copies of one signal instead of bringing in silence.
        if (fading)
            next().copyRecentInputs(current());
    }

    void mixIn(T* output, int count)
    {
        float c = static_cast<float>(position) * step;
        for (int i = 0; i < count; ++i)
        {
            c = c < 1.0f ? c : 1.0f;
            const T incoming = static_cast<T>(CrossfadeCurve::valueAt(curve, c));
            output[i] = (T(1) - incoming) * output[i] + incoming * scratch[i];
            c += step;
        }
        position += count;
    }

    void endFade()
    {
        for (Mailbox* mailbox : mailboxes)
        {
            const float setting = next().getSetting(mailbox->type);
            if (setting != current().getSetting(mailbox->type))
                current().applyChange(mailbox->type, setting);
        }
        heard = 1 - heard;
        fading = false;
        position = 0;
    }

    // Both live as long as the crossfader; the audio thread alone chooses the one heard.
    std::unique_ptr<Processor> processors[2];
    int heard = 0;
    OwnedPointersArray<Mailbox> mailboxes;
    std::atomic<bool> enabled{true};
    std::atomic<bool> posted{false};   // some mailbox may hold a change not yet adopted
    bool fading = false;
    int curve = 0;
    int fadeLength;
    int position = 0;
    float step;
    AlignedArray<T> scratch;   // the incoming processor's output during a fade
    int scratchSize = 0;
};
