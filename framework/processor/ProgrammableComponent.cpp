/*
 * Keeps two Program copies and routes every change through an overridable check, then an
 * overridable hook. Setters and getters work on the current copy; revertProgram returns to the
 * stored one. Parameter values are read and written through std::atomic_ref with relaxed order, so
 * each float stays whole across threads but is not ordered against other data. Declarations and
 * ranges go to both copies, so storing or reverting keeps the same layout. Defaults and metadata
 * change only the current copy.
 */
#include "framework/processor/ProgrammableComponent.h"

#include <atomic>

namespace
{
// A parameter value crosses threads: the audio thread sets it, the main thread reads it.
std::atomic_ref<float> valueOf (const ParametricComponent::Parameter& parameter)
{
    // The const_cast lets const readers such as getParameterValue use the same atomic view as the
    // setters.
    return std::atomic_ref<float> (const_cast<float&> (parameter.value));
}
}

ProgrammableComponent::ProgrammableComponent (const String& name, int count)
    : currentProgram ("Default", count, name),
      storedProgram ("Default", count, name)
{
}

Result ProgrammableComponent::setParameter (int index, float value)
{
    // A refused value returns the check's Result and leaves the program and the hooks untouched.
    Result result = checkParameter (index, value);
    if (result.success)
        storeAndApplyParameter (index, value);
    return result;
}

void ProgrammableComponent::storeAndApplyParameter (int index, float value)
{
    // A NaN on either side never compares equal, so it always counts as a change.
    const auto stored = valueOf (*currentProgram.getParameter (index));
    // An equal value leaves the modified mark alone but still reaches parameterChanged, so the
    // hook sees every set, repeated or not.
    if (stored.load (std::memory_order_relaxed) != value)
    {
        stored.store (value, std::memory_order_relaxed);
        currentProgram.setModified (true);
    }
    parameterChanged (index, value);
}

Result ProgrammableComponent::setParameterPlain (int index, float plainValue)
{
    // The check in setParameter sees the normalized value, not the plain one.
    return setParameter (index, ParameterRange::toNormalized (getParameterRange (index), true, plainValue));
}

Result ProgrammableComponent::setParameterDefault (int index, float value)
{
    Result result = checkParameter (index, value);
    if (! result.success)
        return result;

    // The default is stored before the hook runs, so parameterDefaultChanged can already read it
    // back through getParameterDefault.
    currentProgram.setParameterDefault (index, value);
    parameterDefaultChanged (index, value);
    return result;
}

Result ProgrammableComponent::setMetadata (const String& key, const Variant& value)
{
    Result result = checkMetadata (key, value);
    if (! result.success)
        return result;

    // Stored before metadataChanged runs, so the hook can read the new value through getMetadata.
    currentProgram.setMetadata (key, value);
    metadataChanged (key, value);
    return result;
}

ParametricComponent::Parameter* ProgrammableComponent::getParameter (int index) const
{
    return currentProgram.getParameter (index);
}

float ProgrammableComponent::getParameterDefault (int index) const
{
    return currentProgram.getParameterDefault (index);
}

float ProgrammableComponent::getParameterValue (int index) const
{
    // A relaxed load, paired with the relaxed store in storeAndApplyParameter.
    return valueOf (*currentProgram.getParameter (index)).load (std::memory_order_relaxed);
}

float ProgrammableComponent::getParameterPlainValue (int index) const
{
    return ParameterRange::toPlain (getParameterRange (index), getParameterValue (index));
}

const ParameterRange& ProgrammableComponent::getParameterRange (int index) const
{
    return currentProgram.getParameterRange (index);
}

const ParametricComponent::MetadataMap& ProgrammableComponent::getMetadataMap() const
{
    return currentProgram.getMetadataMap();
}

const Variant& ProgrammableComponent::getMetadata (const String& key) const
{
    return currentProgram.getMetadataValue (key);
}

void ProgrammableComponent::storeProgram()
{
    // A read-only program keeps its defaults and its modified mark; only the copy is taken.
    if (! currentProgram.isReadOnly())
        currentProgram.storeAsDefaults();
    // The copy is taken after storeAsDefaults, so the stored program carries the new defaults as
    // well.
    storedProgram = currentProgram;
    programStored();
}

void ProgrammableComponent::applyProgram()
{
    // Parameters go first, in index order, then the metadata entries in the map's order. No check
    // runs, so values from a loaded program reach the hooks as they are.
    for (int index = 0; index < getParameterCount(); ++index)
        parameterChanged (index, getParameterValue (index));

    // Copies, so that a hook setting metadata does not change the value it was handed.
    for (const auto& entry : currentProgram.getMetadataMap())
    {
        const String key = entry.value.key;
        const Variant value = entry.value.value;
        metadataChanged (key, value);
    }
}

void ProgrammableComponent::revertProgram()
{
    // loadProgram copies storedProgram into the current program, so later edits leave the stored
    // copy as it was.
    loadProgram (storedProgram);
}

void ProgrammableComponent::loadProgram (const Program& program)
{
    // The whole program is replaced before any hook runs, so each hook already sees the new values
    // of the other parameters.
    currentProgram = program;
    applyProgram();
}

void ProgrammableComponent::setParameterRange (int index, const ParameterRange& range)
{
    currentProgram.setParameterRange (index, range);
    // Both copies take the range, so a later revert does not bring the old range back.
    storedProgram.setParameterRange (index, range);
    parameterRangeChanged (index, range);
}

void ProgrammableComponent::declareParameter (int index, const String& name, const ParameterRange& range, float defaultValue)
{
    currentProgram.declareParameter (index, name, range, defaultValue);
    storedProgram.declareParameter (index, name, range, defaultValue);
}

void ProgrammableComponent::declareMetadata (const String& key, const Variant& defaultValue)
{
    currentProgram.declareMetadata (key, defaultValue);
    storedProgram.declareMetadata (key, defaultValue);
}

// By default the checks accept everything and the hooks do nothing; owners override only what they
// need.
Result ProgrammableComponent::checkParameter (int, float) { return Result::ok; }
Result ProgrammableComponent::checkMetadata (const String&, const Variant&) { return Result::ok; }
void ProgrammableComponent::parameterChanged (int, float) {}
void ProgrammableComponent::parameterDefaultChanged (int, float) {}
void ProgrammableComponent::parameterRangeChanged (int, const ParameterRange&) {}
void ProgrammableComponent::programStored() {}
void ProgrammableComponent::metadataChanged (const String&, const Variant&) {}
