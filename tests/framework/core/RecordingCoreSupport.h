/*
 * Support shared by the core tests. recording::Core observes itself and writes every change hook
 * it runs and every event it posts as strings into one journal, so the tests see hooks and events
 * in the order they happened. It refuses the keys, parameters and banks named in its public
 * fields. recording::Host writes each call that reaches the host into calls and refuses device
 * settings. number() and parameter() keep the journal text and the parameter setup short.
 */
#pragma once

#include "framework/core/AudioApplicationCore.h"

#include <set>
#include <string>
#include <vector>

namespace recording
{
    /* %g keeps six significant digits and drops trailing zeros, so 0.2f widened to double prints
       as "0.2", which is the form the journal expectations use. */
    inline std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    /** A descriptor for four parameters, with the given channel counts. */
    struct Descriptor : AudioApplicationDescriptor
    {
        /* Always four parameters, matching the four a test fixture adds. */
        Descriptor(int inputs = 2, int outputs = 2)
        {
            setName("Recorder");
            setParameterCount(4);
            setInputCount(inputs);
            setOutputCount(outputs);
        }
    };

    /** A core that writes every hook it runs and every event it posts (it observes itself) into one
        journal, and refuses what it is told to. */
    class Core : public AudioApplicationCore
    {
    public:
        explicit Core(const AudioApplicationDescriptor& applicationDescriptor)
            : AudioApplicationCore(applicationDescriptor, 44100.0f)
        {
            /* Posted events come back into the same journal, between the hook entries. The
               destructor removes the observer again. */
            addObserver(this);
        }

        ~Core() override { removeObserver(this); }

        /* Events with another name are journaled as "unknown event". Events of the right name but
           of none of the four types handled here write nothing. */
        void onObservableEvent(Observable*, Event& event) override
        {
            if (! event.hasName(AudioApplicationCore::eventName))
                journal.push_back("unknown event");
            else if (event.getType() == parameterEvent)
            {
                const auto* change = event.getData()->getData<ParameterChange>();
                journal.push_back("event 0 " + std::to_string(change->index) + " " + number(change->value));
            }
            else if (event.getType() == metadataEvent)
            {
                const auto* change = event.getData()->getData<MetadataChange>();
                journal.push_back("event 3 " + change->key.toStdString() + " " + change->value.toString().toStdString());
            }
            else if (event.getType() == routingModeEvent)
                journal.push_back("event 8 " + std::to_string(*event.getData()->getData<int>()));
            else if (event.getType() == programAppliedEvent)
            {
                const auto* program = event.getData()->getData<Program>();
                journal.push_back("event 9 " + program->getName().toStdString() + (program->isModified() ? " modified" : ""));
            }
        }

        /* The swap hands the journal back and leaves it empty for the next step. */
        std::vector<std::string> take()
        {
            std::vector<std::string> taken;
            taken.swap(journal);
            return taken;
        }

        std::set<std::string> refusedKeys;
        std::set<int> refusedParameters;
        bool refuseBanks = false;
        std::vector<std::string> journal;
        /* Counts each call of handOverParkedWork. */
        int handOvers = 0;

        using AudioApplicationCore::handOverParkedWork;

    protected:
        /* Returns a failed Result for any index listed in refusedParameters. */
        Result checkParameter(int index, float) override
        {
            return refusedParameters.count(index) != 0 ? Result(false, "refused") : Result::ok;
        }

        Result checkMetadata(const String& key, const Variant&) override
        {
            return refusedKeys.count(key.toStdString()) != 0 ? Result(false, "refused") : Result::ok;
        }

        Result checkProgramBank(const ProgramBank&) override
        {
            return refuseBanks ? Result(false, "bank refused") : Result::ok;
        }

        void parameterChanged(int index, float value) override
        {
            journal.push_back("hook " + std::to_string(index) + " " + number(value));
        }

        void metadataChanged(const String& key, const Variant& value) override
        {
            journal.push_back("metadata hook " + key.toStdString() + " " + value.toString().toStdString());
        }

        void programChanged(const Program& program) override
        {
            journal.push_back("program hook " + program.getName().toStdString());
        }

        /* Counts the call, then runs the base version so parked work is still handed over. */
        void handOverParkedWork() override
        {
            ++handOvers;
            AudioApplicationCore::handOverParkedWork();
        }
    };

    /** A host handler that writes what reaches the host. */
    class Host : public AudioApplicationHostHandler
    {
    public:
        /* Reports no time or tempo information. */
        bool getTimeInfo(TimeInfo&) override { return false; }
        bool getTempoAndTimeSignature(TempoInfo&) override { return false; }
        void beginEdit(int index) override { calls.push_back("begin " + std::to_string(index)); }
        void performEdit(int index, float value) override { calls.push_back("perform " + std::to_string(index) + " " + number(value)); }
        void endEdit(int index) override { calls.push_back("end " + std::to_string(index)); }
        void latencyChanged(int samples) override { calls.push_back("latency " + std::to_string(samples)); }
        void tailChanged(int samples) override { calls.push_back("tail " + std::to_string(samples)); }
        void markDirty() override { calls.push_back("dirty"); }
        /* Both device calls return the same refusal that the device properties test checks. */
        Result setAudioDeviceSettings(const AudioDeviceProperties&, const AudioDeviceProperties&, const AudioDeviceSettings&) override
        {
            return operationNotSupported();
        }
        Result getAudioDeviceSettings(AudioDeviceProperties&, AudioDeviceProperties&, AudioDeviceSettings&) override
        {
            return operationNotSupported();
        }
        AudioDeviceProvider* getAudioDeviceProvider() override { return nullptr; }

        std::vector<std::string> calls;
    };

    /* The 0 to 1 range that every test parameter uses. */
    inline const ParameterRange unit {0.0f, 1.0f, 0, true, true};

    /* Flags pass through unchanged. The default value is 0.5 unless given, and the undo fixture
       passes 0.2. */
    inline AudioApplicationParameter* parameter(const char* name, int32_t flags, float defaultValue = 0.5f)
    {
        return AudioApplicationParameter::createNumeric(name, unit, String(), "%.2f", flags, defaultValue);
    }
}
