#pragma once

#include "containers/Event.h"
#include "containers/HeapBlock.h"
#include "containers/Observable.h"
#include "containers/Observer.h"
#include "containers/OwnedPointersArray.h"
#include "containers/ScopedPointer.h"
#include "framework/core/AudioApplicationCoreUndoRedoHandler.h"
#include "framework/core/AudioApplicationHostHandler.h"
#include "framework/core/AudioApplicationStateSerializer.h"
#include "framework/core/AwaitedEchoes.h"
#include "framework/core/ParkedParameterValues.h"
#include "framework/core/SupportedRoutingMode.h"
#include "framework/descriptor/AudioApplicationDescriptor.h"
#include "framework/parameters/AudioApplicationParameter.h"
#include "framework/processor/AudioProcessor.h"
#include "framework/programs/ProgramBank.h"

#include <atomic>

/**
    The hub of an application: its top audio processor and the owner of everything that
    describes its settings (the program bank and current program, one parameter object per
    parameter, the undo history, the state serializer and the routing modes).

    Editors, undo, state restore, bank loading and the host adapter change values only through
    the setters, which check a value, store it in the current program, hand it to the
    processing hooks a product overrides and post an "AudioApplicationCoreEvent":

    @code
    class Gain : public SpecializedAudioApplicationCore<float>
    {
    public:
        Gain (const AudioApplicationDescriptor& d) : SpecializedAudioApplicationCore<float> (d, 44100.0f)
        {
            addParameter (0, AudioApplicationParameter::createNumeric ("Gain", range, "dB", "%+.2f", 0, 0.5f));
        }
    protected:
        void parameterChanged (int index, float value) override;   // publish with an atomic store
    };
    @endcode

    Threads: everything runs on the main thread except processParameterChange and the block
    processing, which the host adapter calls on the audio thread. Every main-thread entry first
    runs handOverParkedWork, where a product takes over what its audio thread parked; the
    routing-mode event, which the audio thread may cause, is parked there too, so the audio
    thread never allocates for an event.
*/
class AudioApplicationCore : public AudioProcessor, public Observable, public Observer
{
public:
    using SupportedRoutingMode = ::SupportedRoutingMode;
    using UndoRedoHandler = AudioApplicationCoreUndoRedoHandler;
    using ByteBlock = HeapBlock<unsigned char, StandardAllocator>;

    /** The name of every event the core posts. */
    static const char eventName[];

    enum EventType
    {
        parameterEvent = 0,
        metadataEvent = 3,
        routingModeEvent = 8,
        programAppliedEvent = 9
    };

    /** Payload of a parameter event. */
    struct ParameterChange
    {
        int index;
        float value;
    };

    /** Payload of a metadata event. */
    struct MetadataChange
    {
        String key;
        Variant value;
    };

    /** The six values an editor polls. */
    struct ProcessingInfo
    {
        float sampleRate;
        int blockSize;
        int latency;
        int tailLength;
        int processingState;
        int routingMode;
    };

    /** A handle on the core's bank for editors: renames, adds and removes programs. */
    class BankEditor
    {
    public:
        BankEditor (AudioApplicationCore* owner, ProgramBank* editedBank) : core (owner), bank (editedBank) {}
        void setName (const String& name);
        /** Adds (or replaces the same-named program); with select, the program added becomes
            current and the bank's default and is applied. */
        void addProgram (const Program& program, bool select);
        /** False for the current program, which the caller first moves away from. */
        bool removeProgram (int index);

    private:
        AudioApplicationCore* core;
        ProgramBank* bank;
    };

    /** A handle on the current program for editors. */
    class ProgramEditor
    {
    public:
        ProgramEditor (AudioApplicationCore* owner, Program* editedProgram) : core (owner), program (editedProgram) {}
        /** Ignored for a read-only program. */
        void setName (const String& name);
        void store();
        /** Takes the other program's values unchecked, then applies the program (which checks). */
        void copyFrom (const Program& other);
        void revert();

    private:
        AudioApplicationCore* core;
        Program* program;
    };

    /** The descriptor must outlive the core. */
    AudioApplicationCore (const AudioApplicationDescriptor& applicationDescriptor, float rate);
    ~AudioApplicationCore() override;

    //==============================================================================
    /** Declares the parameter in the template and the current program and takes it over. */
    void addParameter (int index, AudioApplicationParameter* parameter);
    void addMetadata (const String& key, const Variant& defaultValue);
    void setSerializer (AudioApplicationStateSerializer* newSerializer);
    /** Borrowed: the installer keeps it alive while the core has it, or clears it first. */
    void setHostHandler (AudioApplicationHostHandler* handler) { hostHandler = handler; }
    void setHostDriven (bool driven) { hostDriven = driven; }
    bool isHostDriven() const { return hostDriven; }

    //==============================================================================
    const AudioApplicationDescriptor& getDescriptor() const { return descriptor; }
    const AudioApplicationParameter* getParameter (int index) const { return parameters[index]; }
    int getParameterCount() const { return parameters.getCount(); }
    int getHostParameterCount() const;
    AudioApplicationHostHandler* getHostHandler() const { return hostHandler; }
    UndoRedoHandler& getUndoRedoHandler() { return undoRedoHandler; }
    const ProgramBank& getProgramBank() const { return bank; }
    Program& getCurrentProgram() const { return *bank.getProgram (currentProgramIndex); }
    int getCurrentProgramIndex() const { return currentProgramIndex; }
    int getProgramCount() const { return bank.getProgramCount(); }
    int getLatency() const { return latency; }
    /** Any thread: the audio thread reads it to know how long a silent input still sounds. */
    int getTailLength() const { return tailLength.load (std::memory_order_relaxed); }
    ProcessingInfo getProcessingInfo() const;

    //==============================================================================
    Result setParameter (int index, bool notify, float value);
    Result setParameterNotify (int index, float value) { return setParameter (index, true, value); }
    /** setParameter with notification, then the edit goes to the host. */
    Result setParameterAndNotifyHost (int index, float value);
    /** False without a host handler or for a parameter read-only to the host. */
    bool performEdit (int index, float value);
    /** How the host adapter hands over automation on the audio thread: the value takes effect
        through automationChanged, without the setter; what the processing then plays reaches
        the current program and the parameter object at the next main-thread entry, so that a
        saved state holds it. The host's echo of a value the setter stored here is no news to
        the program, and one of an earlier value would put back what the user has moved on
        from: neither reaches it. An index out of range or a NaN is ignored; other values are
        clamped to 0 .. 1. */
    void processParameterChange (int index, float value);
    void processMetadataChange (const String& key, const Variant& value);

    Result setMetadata (const String& key, const Variant& value, bool notify);
    Result setMetadataWithUndo (const String& key, const Variant& value);
    Result setMetadataAndMarkDirty (const String& key, const Variant& value);
    bool markDirty();

    /** An undone or redone parameter value: set as by setParameter, then made to reach the
        processing, through the host when the host drives the core, directly otherwise. */
    void replayParameter (int index, float value);

    virtual void beginEdit (int index);
    virtual void endEdit (int index);
    virtual void setLatency (int samples);
    virtual void setTailLength (int samples);
    virtual void deactivate();
    virtual void activate();

    //==============================================================================
    void selectProgram (int index, bool force);
    /** Sends every value of the current program to the processing hooks with its events, then
        the program itself, and empties the undo history. */
    void applyCurrentProgram();
    BankEditor getBankEditor() { return BankEditor (this, &bank); }
    ProgramEditor getProgramEditor() { return ProgramEditor (this, &getCurrentProgram()); }

    //==============================================================================
    /** The JSON text of the bank, or of the current program alone. */
    virtual void getState (ByteBlock& block, bool programOnly);
    /** Reads into a copy and takes it over only when both the text and the check accept it. */
    virtual Result setState (const ByteBlock& block, bool programOnly);
    /** True when the first byte other than blank and tab is "{" or "[". */
    virtual bool isStateText (const ByteBlock& block);
    Result loadProgramBank (const String& path);
    Result loadProgramBankFromMemory (const char* text, int length);
    Result saveProgramBank (const String& path);

    //==============================================================================
    void addRoutingMode (int mode, const String& name, bool makeCurrent);
    /** Rebuilds the modes on offer for the host's layout and applies the program again. */
    void setChannelCounts (int inputs, int outputs);
    /** Picks an available mode from a share of 0 .. 1; nothing when none is on offer. */
    void setRoutingModeNormalized (float x);
    const Array<SupportedRoutingMode>& getSupportedRoutingModes() const { return supportedRoutingModes; }
    const Array<SupportedRoutingMode>& getAvailableRoutingModes() const { return availableRoutingModes; }

    virtual Result handleEvent (const Event& event);

protected:
    //==============================================================================
    virtual Result checkParameter (int index, float value);
    virtual Result checkMetadata (const String& key, const Variant& value);
    virtual void parameterChanged (int index, float value);
    virtual void metadataChanged (const String& key, const Variant& value);
    virtual void programChanged (const Program& program);
    virtual void deactivated();
    virtual void activated();
    virtual Result checkProgramBank (const ProgramBank& candidate);
    virtual Result checkProgram (const Program& candidate);

    /** Applies one automation value on the audio thread; the base runs parameterChanged and
        keeps the value for the program. */
    virtual void automationChanged (int index, float value);
    /** Audio thread: a value the processing now plays, stored in the current program and the
        parameter object at the next main-thread entry; a later value for the index replaces it. */
    void keepInProgram (int index, float value) noexcept { parkedAutomation.park (index, value); }
    /** Main thread, from parameterChanged: the processing now plays the program's own value for
        the index, so what the audio thread kept for it before is stale and must not reach the
        program, and whatever the host sends next changes what plays, echo or not. The product
        must order this call and the audio thread's keepInProgram for the index as it orders
        their changes to the processing (for instance under one gate), or the program and the
        processing may end apart. */
    void forgetKept (int index) noexcept
    {
        parkedAutomation.forget (index);
        awaitedEchoes.forget (index);
    }

    /** Runs first in every main-thread entry. Products override it to take over work their
        audio thread parked, and call the base, which stores parked automation in the current
        program (but not the host's echo of a value set here before the program's own) and
        posts a parked routing-mode event. */
    virtual void handOverParkedWork();

    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    /** Parks the mode for the main thread: this may run on the audio thread. */
    void routingModeChanged (int mode) override;

private:
    void postParameterEvent (int index, float value);
    void postMetadataEvent (const String& key, const Variant& value);
    void post (int type, Event::EventDataContainer* data);
    /** Takes a bank that was read with success (read) over when the check accepts it, and makes
        its default program current: read, or the refusal. */
    Result adoptBank (const ProgramBank& candidate, const Result& read);
    bool isVisibleToHost (int index) const { return ! parameters[index]->isHidden(); }

    static constexpr int noParkedMode = -1;

    const AudioApplicationDescriptor& descriptor;
    ProgramBank bank;
    int currentProgramIndex = 0;
    int latency = 0;
    std::atomic<int> tailLength { 0 };
    OwnedPointersArray<AudioApplicationParameter, ObjectAllocator> parameters;
    AudioApplicationHostHandler* hostHandler = nullptr;
    UndoRedoHandler undoRedoHandler;
    ScopedPointer<AudioApplicationStateSerializer, ObjectAllocator> serializer;
    Array<SupportedRoutingMode> supportedRoutingModes;
    Array<SupportedRoutingMode> availableRoutingModes;
    bool hostDriven = false;
    std::atomic<int> parkedRoutingMode { noParkedMode };
    ParkedParameterValues parkedAutomation;
    /** Main thread: values set for host-visible parameters of a host-driven core, until the
        host has sent them back. */
    AwaitedEchoes awaitedEchoes;
};
