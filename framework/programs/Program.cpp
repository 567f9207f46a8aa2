/*
 * Adds to ParametricComponent a model, a name, a read-only flag, a bank name and a version, and
 * converts a program to and from JSON. The value setters set modified only on a real change, while
 * the setters of defaults, name and model do nothing on a read-only program. There are two read
 * paths. fromTree builds a fresh program whose parameters and metadata come from the tree by
 * position. fromJSON reads into an existing program, matching parameters by name and taking only
 * metadata keys it already declares. Every value read passes through keptInRange.
 */
#include "framework/programs/Program.h"

#include "foundation/data/JSONTreeOutput.h"

#include <algorithm>

namespace
{
    /** The first member of an element of "Parameters", when it is an Object with a member. */
    const NamedVariant* firstMemberOf(const Variant& element)
    {
        // A non-object or an empty object gives null, and callers skip that element.
        if (! element.isObject() || element.getObjectRef().getCount() == 0)
            return nullptr;
        return &Variant::memberAt(element.getObjectRef(), 0);
    }

    double numberOf(const Variant& value)
    {
        // Integers and doubles are both read as double.
        return value.isInt() ? static_cast<double>(value.getInt()) : value.getDouble();
    }
}

//==============================================================================
Program::Program(const String& programName, int count, const String& programModel)
    : ParametricComponent(count, 0.5f), model(programModel), name(programName)
{
}

Program::Program(const String& programName, const Array<Parameter*>& adoptedParameters, const String& programModel)
    : ParametricComponent(adoptedParameters), model(programModel), name(programName)
{
}

Program::Program(const Program& other)
    : ParametricComponent(other),
      JSON::Convertible(),
      model(other.model),
      name(other.name),
      readOnly(other.readOnly),
      bank(other.bank),
      version(other.version)
{
}

// A named copy is always editable, and its current values become its defaults.
Program::Program(const String& programName, const Program& source)
    : Program(source)
{
    name = programName;
    readOnly = false;
    ParametricComponent::storeAsDefaults();
}

Program::Program(const String& programName, const Program& source, const String& bankName, int32_t bankVersion)
    : Program(programName, source)
{
    setBankAndVersion(bankName, bankVersion);
}

Program Program::fromTree(const Variant& tree)
{
    const Variant& treeName = tree.getMember("Name");
    const Variant& elements = tree.getMember("Parameters");

    // A tree that cannot be used gives a program named "Error" with no parameters, rather than a
    // failure.
    if (! tree.isObject() || ! treeName.isString() || ! elements.isArray())
        return Program(String("Error"), 0, String(""));

    const Variant& treeModel = tree.getMember("Model");
    const int count = elements.getArrayRef().getCount();
    Program program(treeName.getString(), count, treeModel.isString() ? treeModel.getString() : String(""));
    program.readAttributes(tree.getMember("Attributes"));

    // Elements that cannot be read keep their placeholder: for [{"Gain": 0.3}, 5, {"Mix": "x"}]
    // the program holds Gain at 0.3, then "Parameter 1" and "Parameter 2" at 0.5.
    for (int i = 0; i < count; ++i)
    {
        const NamedVariant* member = firstMemberOf(elements.getElement(i));
        if (member != nullptr && member->getValue().isNumber())
            program.declareParameter(i, member->getName(), unitRange, keptInRange(numberOf(member->getValue()), 0.5f));
    }

    // Unlike fromJSON, every metadata key of the tree is declared here, with its value as both
    // value and default.
    const Variant& members = tree.getMember("Metadata");
    if (members.isObject())
        for (int i = 0; i < members.getObjectRef().getCount(); ++i)
            program.declareMetadata(Variant::memberAt(members.getObjectRef(), i).getName(),
                                    Variant::memberValueAt(members.getObjectRef(), i));
    return program;
}

Program::Program(const Variant& tree)
    : Program(fromTree(tree))
{
}

Program& Program::operator=(const Program& other)
{
    if (this != &other)
    {
        ParametricComponent::operator=(other);
        model = other.model;
        name = other.name;
        readOnly = other.readOnly;
        bank = other.bank;
        version = other.version;
        // An assigned program counts as unmodified, whatever the state of other.
        modified = false;
    }
    return *this;
}

Program::~Program() = default;

Program* Program::clone(const String& bankName, int32_t bankVersion, const Program& source)
{
    // Unlike the named copy, a clone keeps readOnly and the source's defaults.
    Program* copy = new Program(source);
    copy->setBankAndVersion(bankName, bankVersion);
    return copy;
}

void Program::setBankAndVersion(const String& bankName, int32_t bankVersion)
{
    bank = bankName;
    version = bankVersion;
}

//==============================================================================
void Program::setParameter(int index, float value)
{
    Parameter& parameter = *parameters[index];

    // NaN never equals itself, so setting one always counts as a change.
    if (parameter.value == value)
        return;
    // Values change even on a read-only program; only defaults, name and model are guarded.
    parameter.value = value;
    modified = true;
}

void Program::setParameterByName(const String& parameterName, float value)
{
    const int index = indexOfParameter(parameterName);
    if (index >= 0)
        setParameter(index, value);
}

void Program::setParameterDefault(int index, float value)
{
    if (! readOnly)
        ParametricComponent::setParameterDefault(index, value);
}

void Program::setParameterDefaultByName(const String& parameterName, float value)
{
    if (! readOnly)
        ParametricComponent::setParameterDefaultByName(parameterName, value);
}

void Program::setMetadata(const String& key, const Variant& value)
{
    Metadata* entry = findMetadata(key);
    // An undeclared key or an equal value leaves both the entry and modified as they were.
    if (entry == nullptr || entry->value == value)
        return;
    entry->value = value;
    modified = true;
}

void Program::setMetadataDefault(const String& key, const Variant& value)
{
    if (! readOnly)
        ParametricComponent::setMetadataDefault(key, value);
}

void Program::resetToDefaults(bool resend)
{
    ParametricComponent::resetToDefaults(resend);
    // modified is cleared after any resend, so the program reads as unmodified right after a
    // reset.
    modified = false;
}

void Program::storeAsDefaults()
{
    // A read-only program keeps its defaults and its modified state.
    if (readOnly)
        return;
    ParametricComponent::storeAsDefaults();
    modified = false;
}

void Program::setName(const String& newName)
{
    if (! readOnly)
        name = newName;
}

void Program::setModel(const String& newModel)
{
    if (! readOnly)
        model = newModel;
}

void Program::copyValuesFrom(const Program& other)
{
    // Only the first min(count, other's count) parameters are copied; for 4 and 6 parameters, that
    // is indices 0 to 3.
    const int count = getParameterCount() < other.getParameterCount() ? getParameterCount() : other.getParameterCount();
    for (int i = 0; i < count; ++i)
        setParameter(i, other.getParameterValue(i));

    // setMetadata drops keys this program has not declared.
    for (const auto& entry : other.getMetadataMap())
        setMetadata(entry.key, entry.value.value);
}

bool Program::operator==(const Program& other) const
{
    // Values are not compared; names match in any case, models only exactly.
    return String::equalsIgnoreCase(name, other.name) && model == other.model;
}

float Program::keptInRange(double value, float fallback)
{
    // Narrowed only once inside the float range; a NaN stays NaN and gets the fallback.
    return ParameterRange::clampPosition(static_cast<float>(std::clamp(value, -1.0, 2.0)), fallback);
}

//==============================================================================
void Program::toJSON(Variant& target) const
{
    // Writes into target through the same writeJSON that any other JSONOutput uses.
    JSONTreeOutput output(target);
    writeJSON(output);
}

void Program::writeJSON(JSONOutput& output) const
{
    output.beginObject();
    output.member("Model");
    output.value(model);
    output.member("Name");
    output.value(name);

    output.member("Attributes");
    output.beginObject();
    output.member("Read Only");
    output.value(readOnly);
    output.member("Bank");
    output.value(bank);
    output.member("Version");
    output.value(version);
    output.endObject();

    output.member("Parameters");
    output.beginArray();
    // Each parameter is written as a one-member object {name: value}, the shape that firstMemberOf
    // reads back.
    for (int i = 0; i < parameters.getCount(); ++i)
    {
        output.beginObject();
        output.member(parameters[i]->name);
        output.value(static_cast<double>(parameters[i]->value));
        output.endObject();
    }
    output.endArray();

    // An empty map writes no Metadata member; readMetadata treats a missing member as no metadata.
    if (metadata.size() > 0)
    {
        output.member("Metadata");
        output.beginObject();
        for (const auto& entry : metadata)
        {
            output.member(entry.key);
            output.value(entry.value.value);
        }
        output.endObject();
    }
    output.endObject();
}

Result Program::fromJSON(const Variant& source)
{
    if (! source.isObject())
        return Result(false, "JSON root is not an Object.");

    const Variant& sourceName = source.getMember("Name");
    if (! sourceName.isString())
        return Result(false, "Program Name not valid.");

    // Model and attributes are taken before the Parameters array is checked, while the name and
    // values are taken only after it.
    const Variant& sourceModel = source.getMember("Model");
    if (sourceModel.isString())
        model = sourceModel.getString();

    readAttributes(source.getMember("Attributes"));

    const Variant& elements = source.getMember("Parameters");
    if (! elements.isArray())
        return Result(false, "Parameters array not valid.");

    name = sourceName.getString();
    readParameters(elements);

    const Result metadataRead = readMetadata(source.getMember("Metadata"));
    if (! metadataRead.success)
        return metadataRead;

    // A successful read leaves the program unmodified.
    modified = false;
    return Result::ok;
}

void Program::readAttributes(const Variant& attributes)
{
    if (! attributes.isObject())
        return;

    const Variant& sourceReadOnly = attributes.getMember("Read Only");
    // A missing or non-boolean flag reads as false.
    readOnly = sourceReadOnly.isBool() && sourceReadOnly.getBool();

    // A missing bank keeps the current one, while a missing or non-integer version becomes 0.
    const Variant& sourceBank = attributes.getMember("Bank");
    if (sourceBank.isString())
        bank = sourceBank.getString();

    const Variant& sourceVersion = attributes.getMember("Version");
    version = sourceVersion.isInt() ? sourceVersion.getInt() : 0;
}

void Program::readParameters(const Variant& elements)
{
    for (int i = 0; i < elements.getArrayRef().getCount(); ++i)
    {
        const NamedVariant* member = firstMemberOf(elements.getElement(i));
        if (member == nullptr || ! member->getValue().isNumber())
            continue;

        // Parameters are matched by name, not by position, so their order in the file does not
        // matter and unknown names are skipped.
        const int index = indexOfParameter(member->getName());
        if (index < 0)
            continue;

        Parameter& parameter = *parameters[index];
        // The read value becomes both value and default; a NaN falls back to the previous default.
        parameter.value = parameter.defaultValue = keptInRange(numberOf(member->getValue()), parameter.defaultValue);
        // The range is reset to unitRange, whatever it was before.
        parameter.range = unitRange;
    }
}

Result Program::readMetadata(const Variant& members)
{
    // A missing member means no metadata, not an error.
    if (members.isVoid())
        return Result::ok;
    if (! members.isObject())
        return Result(false, "Metadata object not valid.");

    for (int i = 0; i < members.getObjectRef().getCount(); ++i)
    {
        const String& key = Variant::memberAt(members.getObjectRef(), i).getName();
        // Keys not declared here are skipped; a declared one gets the read value as both value and
        // default.
        if (hasMetadata(key))
            metadata.set(key, Metadata(key, Variant::memberValueAt(members.getObjectRef(), i)));
    }
    return Result::ok;
}
