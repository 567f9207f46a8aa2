#pragma once

#include "containers/HashMap.h"
#include "containers/ObjectAllocator.h"
#include "containers/OwnedPointersSet.h"
#include "foundation/data/Variant.h"
#include "foundation/text/String.h"
#include "framework/parameters/ParameterRange.h"


/**
    An ordered list of named parameters plus a map of metadata values under text keys: what a
    processor or an application declares about itself, and the common part of every program.

    Parameters are declared over the placeholders that the constructor makes; metadata keys are
    declared once, and values set for a key that was never declared are ignored, so a component
    holds exactly what its owner declared.

    @code
    ParametricComponent component(2, 0.5f);
    component.declareParameter(0, "Gain", { -18.0f, 18.0f, 0, true, true }, 0.5f);
    component.declareMetadata("IRPath0", Variant(""));
    component.setParameterPlain(0, 9.0f);   // value 0.75
    @endcode

    Indices passed to the operations must be within the parameters. The setters are virtual so
    that subclasses (programs, programmable processors) can react to every change.
*/
class ParametricComponent
{
public:
    /** One named value with its default and the range that maps it to a plain value. */
    class Parameter
    {
    public:
        Parameter(const String& parameterName, float initialValue, const ParameterRange& valueRange);

        /** Equal names; a null name on either side is unequal. */
        bool operator==(const Parameter& other) const { return name == other.name; }

        void reset() { value = defaultValue; }
        void store() { defaultValue = value; }
        float getPlainValue() const;

        String name;
        float value;
        float defaultValue;
        ParameterRange range;
    };

    /** One metadata entry: its key, its current value and its default. */
    class Metadata
    {
    public:
        Metadata() = default;

        /** The value becomes both the current value and the default. */
        Metadata(const String& entryKey, const Variant& initialValue);

        bool operator==(const Metadata& other) const { return key == other.key; }

        void reset() { value = defaultValue; }
        void store() { defaultValue = value; }

        String key;
        Variant value;
        Variant defaultValue;
    };

    using MetadataMap = HashMap<String, Metadata, DefaultHashGenerator>;

    /** The range of normalised values: 0..1, linear, both bounds inside. */
    static const ParameterRange unitRange;

    /** count parameters named "Parameter 0", "Parameter 1", ..., each at defaultValue on 0..1. */
    ParametricComponent(int count, float defaultValue);

    /** Takes over the given parameters in their order. */
    explicit ParametricComponent(const Array<Parameter*>& adoptedParameters);

    /** Deep copy; the metadata is re-inserted in the other's iteration order. */
    ParametricComponent(const ParametricComponent& other);
    ParametricComponent& operator=(const ParametricComponent& other);

    virtual ~ParametricComponent();

    virtual void setParameter(int index, float value);
    virtual void setParameterByName(const String& name, float value);
    virtual void setParameterDefault(int index, float value);
    virtual void setParameterDefaultByName(const String& name, float value);
    virtual void setParameterRange(int index, const ParameterRange& range);
    virtual void setParameterRangeByName(const String& name, const ParameterRange& range);

    /** The value becomes the plain value's position on the parameter's range, clamped to 0..1. */
    virtual void setParameterPlain(int index, float plainValue);
    virtual void setParameterPlainByName(const String& name, float plainValue);

    /** Keys that were never declared are ignored. */
    virtual void setMetadata(const String& key, const Variant& value);
    virtual void setMetadataDefault(const String& key, const Variant& value);

    /** Every value back to its default; with resend, every value is then set again through
        setParameter and setMetadata, so that subclasses hear of it. */
    virtual void resetToDefaults(bool resend);

    /** Every default becomes the current value. */
    virtual void storeAsDefaults();

    int getParameterCount() const { return parameters.getCount(); }
    const OwnedPointersSet<Parameter, ObjectAllocator>& getParameters() const { return parameters; }
    Parameter* getParameter(int index) const { return parameters[index]; }
    float getParameterValue(int index) const { return parameters[index]->value; }
    float getParameterDefault(int index) const { return parameters[index]->defaultValue; }
    float getParameterPlainValue(int index) const { return parameters[index]->getPlainValue(); }
    const ParameterRange& getParameterRange(int index) const { return parameters[index]->range; }

    /** The index of the first parameter of that name; -1 when none has it or name is null. */
    int indexOfParameter(const String& name) const;

    /** 0 for a name that no parameter has. */
    float getParameterValueByName(const String& name) const;
    float getParameterPlainValueByName(const String& name) const;

    const MetadataMap& getMetadataMap() const { return metadata; }
    bool hasMetadata(const String& key) const { return metadata.contains(key); }

    /** The entry and its value for a declared key; for any other key an empty entry and the
        void Variant. */
    const Metadata& getMetadata(const String& key) const;
    const Variant& getMetadataValue(const String& key) const;

    /** Replaces the parameter at index; an index at or past the count is ignored. */
    void declareParameter(int index, const String& name, const ParameterRange& range, float defaultValue);

    /** Sets the entry of key to defaultValue, as value and default, replacing any earlier one. */
    void declareMetadata(const String& key, const Variant& defaultValue);

    /** Sets every parameter, in index order, then every metadata entry, in map order, again
        through the virtual setters. */
    void resendValues();

protected:
    /** The entry of a declared key, or null. */
    Metadata* findMetadata(const String& key) const;

    OwnedPointersSet<Parameter, ObjectAllocator> parameters;
    MetadataMap metadata;

private:
    void copyFrom(const ParametricComponent& other);
};
