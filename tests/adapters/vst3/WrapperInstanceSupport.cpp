/*
 * Test scaffolding builds one wrapped VST3 plug-in instance around a small core that doubles its
 * input, and supplies host-side doubles that record or script what the wrapper does. Instance
 * creates a TestCore for the requested channel shape and keeps a raw pointer to it. It then moves
 * the core into an AudioApplication, which becomes the Processor's, initialises Processor and
 * Controller with either the given context or its own HostApplication, and installs a
 * RecordingHandler. RecordingHandler turns each handler call into a string that Instance::restarts
 * filters. LendingHost stores timers for the test to fire with tick(). ScriptedStream reads in
 * limited steps and can be made to fail reads or cap writes.
 */
#include "WrapperInstanceSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace wrapper
{
namespace
{
// Every parameter of TestCore shares this range; they differ only in name, flags and default.
const ParameterRange unitRange { 0.0f, 1.0f, 0, true, true };

AudioApplicationParameter* parameter (const char* name, int32_t flags, float defaultValue)
{
    // All four parameters get the same unit and display format.
    return AudioApplicationParameter::createNumeric (name, unitRange, "dB", "%.2f", flags, defaultValue);
}

struct Descriptor : AudioApplicationDescriptor
{
    // The count of 4 must match the four addParameter calls in TestCore's constructor.
    Descriptor (int inputs, int outputs)
    {
        setName ("Tester");
        setParameterCount (4);
        setInputCount (inputs);
        setOutputCount (outputs);
    }
};

template <typename Sample>
void doubleInto (const Sample* const* inputs, Sample* const* outputs, int numInputs, int numOutputs, int frames)
{
    // Each output channel takes the matching input doubled, and extra outputs reuse the last
    // input; with one input and two outputs, both outputs read input 0.
    for (int c = 0; c < numOutputs; ++c)
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = 2 * inputs[std::min (c, numInputs - 1)][i];
}
}

TestCore::TestCore (const AudioApplicationDescriptor& product) : AudioApplicationCore (product, 44100.0f)
{
    addParameter (0, parameter ("Gain", 0, 0.5f));
    addParameter (1, parameter ("Meter", 2, 0.0f));
    addParameter (2, parameter ("Hidden", 6, 0.0f));
    addParameter (3, parameter ("Mix", 0, 0.25f));
    // parameterChanged appends only while size is below capacity, so after this reserve its
    // push_back never reallocates and entries past the capacity are dropped.
    changes.reserve (64);
}

void TestCore::process (const float* const* inputs, float* const* outputs, int numInputs, int numOutputs, int frames)
{
    // Counted for float and double blocks alike.
    ++blocks;
    doubleInto (inputs, outputs, numInputs, numOutputs, frames);
}

void TestCore::processDouble (const double* const* inputs, double* const* outputs, int numInputs, int numOutputs, int frames)
{
    ++blocks;
    doubleInto (inputs, outputs, numInputs, numOutputs, frames);
}

void TestCore::parameterChanged (int index, float value)
{
    if (changes.size() < changes.capacity())
        changes.push_back (std::to_string (index) + "=" + std::to_string (value).substr (0, 4));
}

tresult PLUGIN_API RecordingHandler::beginEdit (ParamID id)
{
    calls.push_back ("begin " + std::to_string (id));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit (ParamID id, ParamValue value)
{
    // Recorded with the same four-character cut as TestCore::parameterChanged, so 0.25 reads
    // "perform 3 0.25".
    calls.push_back ("perform " + std::to_string (id) + " " + std::to_string (value).substr (0, 4));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit (ParamID id)
{
    calls.push_back ("end " + std::to_string (id));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::restartComponent (int32 flags)
{
    // The "restart " prefix is what Instance::restarts filters on.
    calls.push_back ("restart " + std::to_string (flags));
    return kResultOk;
}

tresult PLUGIN_API LendingHost::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval)
{
    // A null handler is refused and nothing is stored.
    if (handler == nullptr)
        return kInvalidArgument;
    // A handler registered twice gets two entries, fires twice per tick, and is removed entirely
    // by one unregisterTimer.
    timers.emplace_back (handler);
    return kResultOk;
}

tresult PLUGIN_API LendingHost::unregisterTimer (Linux::ITimerHandler* handler)
{
    // Matching is by pointer identity, so every entry for the handler goes.
    const auto kept = std::remove_if (timers.begin(), timers.end(), [handler] (const auto& timer) { return timer.get() == handler; });
    const bool found = kept != timers.end();
    timers.erase (kept, timers.end());
    // An unknown handler reports kResultFalse rather than an error.
    return found ? kResultOk : kResultFalse;
}

tresult PLUGIN_API LendingHost::queryInterface (const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // Only the run-loop interface is answered here; every other id is handed to the SDK host
    // application, so one context serves both roles.
    QUERY_INTERFACE (interfaceId, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    return application.queryInterface (interfaceId, obj);
}

void LendingHost::tick()
{
    // From a copy: a timer may go while it fires.
    const std::vector<IPtr<Linux::ITimerHandler>> firing (timers);
    // The copy holds its own references, so a handler unregistered by another's onTimer still
    // fires in this tick and stays alive until the loop ends.
    for (const auto& timer : firing)
        timer->onTimer();
}

ScriptedStream::ScriptedStream (std::string content, int readStep, long failAt)
    : bytes (std::move (content)), step (readStep), failAfter (failAt)
{
}

tresult PLUGIN_API ScriptedStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // The check is made only at the start of a read, so a read can cross failAfter: with failAt 4
    // and step 3, reads give 3 bytes, then 3 more, then fail.
    if (failAfter >= 0 && static_cast<long> (position) >= failAfter)
        return kResultFalse;
    // Bounded by the bytes left, so position never passes bytes.size(); at the end a read succeeds
    // with zero bytes.
    const size_t count = std::min ({ static_cast<size_t> (numBytes), static_cast<size_t> (step), bytes.size() - position });
    std::memcpy (buffer, bytes.data() + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API ScriptedStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    int32 count = numBytes;
    // writeLimit caps the total size: with 8 bytes held and a limit of 10, a 5-byte write stores 2
    // and reports 2.
    if (writeLimit >= 0)
        count = static_cast<int32> (std::min<long> (count, writeLimit - static_cast<long> (bytes.size())));
    // Writes always append and leave position untouched, so reading and writing are independent.
    bytes.append (static_cast<const char*> (buffer), static_cast<size_t> (count));
    if (numBytesWritten != nullptr)
        *numBytesWritten = count;
    return kResultOk;
}

tresult PLUGIN_API ScriptedStream::tell (int64* pos)
{
    *pos = static_cast<int64> (position);
    return kResultOk;
}

Instance::Instance (int inputs, int outputs, std::unique_ptr<GUIEditorMaster> editor, FUnknown* context)
{
    // Indexed [inputs][outputs], so both counts must be 0 to 2; the static table is built once and
    // shared by every Instance.
    static Descriptor descriptors[3][3] = { { { 0, 0 }, { 0, 1 }, { 0, 2 } },
                                           { { 1, 0 }, { 1, 1 }, { 1, 2 } },
                                           { { 2, 0 }, { 2, 1 }, { 2, 2 } } };
    auto ownedCore = std::make_unique<TestCore> (descriptors[inputs][outputs]);
    // Taken before ownedCore is moved, since ownedCore is empty afterwards.
    core = ownedCore.get();
    auto application = editor != nullptr ? std::make_unique<AudioApplication> (std::move (ownedCore), std::move (editor))
                                         : std::make_unique<AudioApplication> (std::move (ownedCore));
    processor = new VST3PlugInWrapper::Processor (std::move (application), productCode);
    controller = new VST3PlugInWrapper::Controller();
    // Processor and Controller are created separately and not connected here; connect() does that,
    // so a test can choose when.
    processor->initialize (context != nullptr ? context : &host);
    controller->initialize (context != nullptr ? context : &host);
    controller->setComponentHandler (&handler);
}

std::vector<std::string> Instance::restarts() const
{
    std::vector<std::string> made;
    // rfind at position 0 is a prefix test: "restart 1" is kept and "begin 0" is dropped.
    std::copy_if (handler.calls.begin(), handler.calls.end(), std::back_inserter (made),
                  [] (const std::string& call) { return call.rfind ("restart ", 0) == 0; });
    return made;
}

void Instance::connect()
{
    processor->connect (controller);
}

// The Controller is terminated and released before the Processor.
Instance::~Instance()
{
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (processor != nullptr)
    {
        processor->terminate();
        processor->release();
    }
}
}
