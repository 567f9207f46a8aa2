/*
 * Holds parameters as owned pointers in index order and metadata entries in a hash map keyed by
 * text. Setters by name first resolve the index through indexOfParameter, then act on that first
 * match. Metadata setters go through findMetadata, so a key changes only after declareMetadata has
 * added it. Copies are deep: each Parameter is newly built and the metadata map is assigned whole.
 * resetToDefaults and resendValues reach subclasses only through the virtual setters, which
 * resendValues calls with the values already held.
 */
#include "framework/programs/ParametricComponent.h"

const ParameterRange ParametricComponent::unitRange { 0.0f, 1.0f, 0, true, true };

ParametricComponent::Parameter::Parameter(const String& parameterName, float initialValue, const ParameterRange& valueRange)
    : name(parameterName), value(initialValue), defaultValue(initialValue), range(valueRange)
{
}

float ParametricComponent::Parameter::getPlainValue() const
{
    return ParameterRange::toPlain(range, value);
}

ParametricComponent::Metadata::Metadata(const String& entryKey, const Variant& initialValue)
    : key(entryKey), value(initialValue), defaultValue(initialValue)
{
}

//==============================================================================
ParametricComponent::ParametricComponent(int count, float defaultValue)
{
    // Placeholders are named "Parameter 0" to "Parameter count-1", each with value and default
    // both defaultValue on unitRange; declareParameter later replaces them one by one.
    for (int i = 0; i < count; ++i)
        parameters.adopt(new Parameter(String::plusNumber("Parameter ", i), defaultValue, unitRange));
}

ParametricComponent::ParametricComponent(const Array<Parameter*>& adoptedParameters)
{
    for (int i = 0; i < adoptedParameters.getCount(); ++i)
    {
        // The pointers before i are already held by parameters; if adding the one at i throws, it
        // and every later one are deleted below before the exception goes on.
        try
        {
            parameters.add(adoptedParameters[i]);
        }
        catch (...)
        {
            // The ones not taken yet are ours all the same.
            for (int j = i; j < adoptedParameters.getCount(); ++j)
                delete adoptedParameters[j];
            throw;
        }
    }
}

ParametricComponent::ParametricComponent(const ParametricComponent& other)
{
    copyFrom(other);
}

ParametricComponent& ParametricComponent::operator=(const ParametricComponent& other)
{
    // Without this check, clear() would delete other's parameters before copyFrom reads them.
    if (this != &other)
    {
        // copyFrom appends, so the old parameters must go first.
        parameters.clear();
        copyFrom(other);
    }
    return *this;
}

ParametricComponent::~ParametricComponent()
{
    // The metadata goes first, then the parameters from index 0.
    metadata.clear();
    parameters.clear();
}

void ParametricComponent::copyFrom(const ParametricComponent& other)
{
    // Each Parameter is copy-built, so the two components never share a pointer.
    for (int i = 0; i < other.parameters.getCount(); ++i)
        parameters.adopt(new Parameter(*other.parameters[i]));

    // Re-inserted in the other's order: keys sharing a bucket come out reversed.
    metadata = other.metadata;
}

//==============================================================================
void ParametricComponent::setParameter(int index, float value)
{
    // The value is stored as given, with no clamping and no index check.
    parameters[index]->value = value;
}

void ParametricComponent::setParameterByName(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        parameters[index]->value = value;
}

void ParametricComponent::setParameterDefault(int index, float value)
{
    parameters[index]->defaultValue = value;
}

void ParametricComponent::setParameterDefaultByName(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        parameters[index]->defaultValue = value;
}

void ParametricComponent::setParameterRange(int index, const ParameterRange& range)
{
    parameters[index]->range = range;
}

void ParametricComponent::setParameterRangeByName(const String& name, const ParameterRange& range)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        parameters[index]->range = range;
}

void ParametricComponent::setParameterPlain(int index, float plainValue)
{
    Parameter& parameter = *parameters[index];
    // For the range in the class example, -18..18, a plain 9 gives (9 + 18) / 36 = 0.75.
    parameter.value = ParameterRange::toNormalized(parameter.range, true, plainValue);
}

void ParametricComponent::setParameterPlainByName(const String& name, float plainValue)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterPlain(index, plainValue);
}

void ParametricComponent::setMetadata(const String& key, const Variant& value)
{
    // An undeclared key finds no entry, and nothing is stored.
    if (Metadata* entry = findMetadata(key))
        entry->value = value;
}

void ParametricComponent::setMetadataDefault(const String& key, const Variant& value)
{
    if (Metadata* entry = findMetadata(key))
        entry->defaultValue = value;
}

void ParametricComponent::resetToDefaults(bool resend)
{
    // Values are reset directly, without the setters; only with resend do they pass through the
    // virtual setters afterwards.
    for (int i = 0; i < parameters.getCount(); ++i)
        parameters[i]->reset();
    for (auto& entry : metadata)
        entry.value.reset();

    if (resend)
        resendValues();
}

void ParametricComponent::storeAsDefaults()
{
    for (int i = 0; i < parameters.getCount(); ++i)
        parameters[i]->store();
    for (auto& entry : metadata)
        entry.value.store();
}

//==============================================================================
int ParametricComponent::indexOfParameter(const String& name) const
{
    // A null name is refused before any comparison.
    if (name.isNull())
        return -1;

    for (int i = 0; i < parameters.getCount(); ++i)
        if (parameters[i]->name == name)
            return i;
    return -1;
}

float ParametricComponent::getParameterValueByName(const String& name) const
{
    const int index = indexOfParameter(name);
    // A missing name gives 0.0, the same as a parameter whose value is 0; indexOfParameter tells
    // the two apart.
    return index >= 0 ? parameters[index]->value : 0.0f;
}

float ParametricComponent::getParameterPlainValueByName(const String& name) const
{
    const int index = indexOfParameter(name);
    return index >= 0 ? parameters[index]->getPlainValue() : 0.0f;
}

const ParametricComponent::Metadata& ParametricComponent::getMetadata(const String& key) const
{
    // One empty entry is shared by every call and every component; it is handed out as const, so
    // no caller can change it.
    static const Metadata undeclared;
    const Metadata* entry = findMetadata(key);
    return entry != nullptr ? *entry : undeclared;
}

const Variant& ParametricComponent::getMetadataValue(const String& key) const
{
    const Metadata* entry = findMetadata(key);
    return entry != nullptr ? entry->value : Variant::nullVariant;
}

ParametricComponent::Metadata* ParametricComponent::findMetadata(const String& key) const
{
    // The contains test comes first so that get is only reached for a key already there. The
    // const_cast lets this const method hand a changeable entry to the setters.
    if (! metadata.contains(key))
        return nullptr;

    // A lookup of a present key only reads the map (and runs its access hook).
    return &const_cast<MetadataMap&>(metadata).get(key);
}

//==============================================================================
void ParametricComponent::declareParameter(int index, const String& name, const ParameterRange& range, float defaultValue)
{
    // A new Parameter takes the slot, with value and default both defaultValue. A negative index,
    // or one at or past the count, does nothing.
    if (index >= 0 && index < parameters.getCount())
        parameters.set(index, new Parameter(name, defaultValue, range));
}

void ParametricComponent::declareMetadata(const String& key, const Variant& defaultValue)
{
    // Declaring a key again replaces its entry, so its current value falls back to the new
    // default.
    metadata.set(key, Metadata(key, defaultValue));
}

void ParametricComponent::resendValues()
{
    // In this class, setting a parameter to its own value changes nothing; the calls matter for
    // subclasses that override the setters.
    for (int i = 0; i < parameters.getCount(); ++i)
        setParameter(i, parameters[i]->value);

    // Copies: a setter may replace the entry it is given.
    for (const auto& entry : metadata)
        setMetadata(String(entry.key), Variant(entry.value.value));
}
