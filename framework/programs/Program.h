#pragma once

#include "foundation/data/JSON.h"
#include "framework/programs/ParametricComponent.h"

/**
    A named set of parameter values and metadata: what a user stores, recalls, copies and
    saves in banks.

    A program knows the model it was made for, the bank it belongs to (name and version), a
    read-only flag that protects its name, model and defaults (not its current values), and a
    modified flag that changing values set and storing, resetting, reading and copying clear.

    Programs are read over a template that declares every parameter and metadata key, so
    reading never adds or removes anything; every value read also becomes the default:

    @code
    Program program(bank.getTemplateProgram());
    Result result = program.fromJSON(tree);
    @endcode

    Values read from outside are kept to 0..1 (a value that is not a number gets the
    parameter's default), so no hook ever sees a value a host could not send.
*/
class Program : public ParametricComponent, public JSON::Convertible
{
public:
    /** count parameters at 0.5, not read-only, no bank, version 0. */
    Program(const String& programName, int count, const String& programModel);

    /** The same over the given parameters, which the program takes over. */
    Program(const String& programName, const Array<Parameter*>& adoptedParameters, const String& programModel);

    /** A copy, not modified. */
    Program(const Program& other);

    /** A writable copy of source named programName whose defaults are its current values. */
    Program(const String& programName, const Program& source);
    Program(const String& programName, const Program& source, const String& bankName, int32_t bankVersion);

    /** A program built from a tree alone: one parameter per element of "Parameters", one entry
        per member of "Metadata". A tree without a String "Name" and an Array "Parameters" gives
        an empty program named "Error". */
    explicit Program(const Variant& tree);

    Program& operator=(const Program& other);

    ~Program() override;

    /** A new copy of source carrying the given bank name and version; the caller owns it. */
    static Program* clone(const String& bankName, int32_t bankVersion, const Program& source);

    void setParameter(int index, float value) override;
    void setParameterByName(const String& name, float value) override;
    void setParameterDefault(int index, float value) override;
    void setParameterDefaultByName(const String& name, float value) override;
    void setMetadata(const String& key, const Variant& value) override;
    void setMetadataDefault(const String& key, const Variant& value) override;
    void resetToDefaults(bool resend) override;
    void storeAsDefaults() override;

    /** Adds "Model", "Name", "Attributes", "Parameters" and, when there is metadata,
        "Metadata" to target. */
    void toJSON(Variant& target) const override;

    /** Writes the same members as one Object to output, as they are. */
    void writeJSON(JSONOutput& output) const override;

    /** Reads a program over this one; a failure leaves what the earlier steps read. */
    Result fromJSON(const Variant& source) override;

    const String& getName() const { return name; }
    void setName(const String& newName);
    const String& getModel() const { return model; }
    void setModel(const String& newModel);
    const String& getBank() const { return bank; }
    int32_t getVersion() const { return version; }
    bool isModified() const { return modified; }
    void setModified(bool isNowModified) { modified = isNowModified; }
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool isNowReadOnly) { readOnly = isNowReadOnly; }
    bool hasParameter(const String& parameterName) const { return indexOfParameter(parameterName) != -1; }

    /** Takes other's values for the parameters both have (by index) and for the metadata keys
        this program declares, through the setters. */
    void copyValuesFrom(const Program& other);

    /** Names equal ignoring case and models equal exactly. */
    bool operator==(const Program& other) const;
    bool operator!=(const Program& other) const { return ! operator==(other); }

private:
    // A bank stamps its programs with its name and version whenever those change.
    friend class ProgramBank;

    static Program fromTree(const Variant& tree);

    /** A value read from outside, kept to 0..1; a value that is not a number gives fallback. */
    static float keptInRange(double value, float fallback);

    void setBankAndVersion(const String& bankName, int32_t bankVersion);
    void readAttributes(const Variant& attributes);
    void readParameters(const Variant& elements);
    Result readMetadata(const Variant& members);

    String model;
    String name;
    bool modified = false;
    bool readOnly = false;
    String bank;
    int32_t version = 0;
};
