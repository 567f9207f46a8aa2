/*
 * Keeps the bank's programs as heap copies, each cloned from a given program and stamped with this
 * bank's name and version, while the template program seeds new banks, clear() and every program
 * read from JSON. setName() and setVersion() restamp every program so that each one always matches
 * its bank. toJSON() and writeJSON() share one writer: toJSON() directs that writer into a tree.
 * fromJSON() checks the text step by step and reads its programs into a separate set. The bank's
 * name, version, programs and default index are replaced only after the programs and the default
 * index have both passed.
 */
#include "framework/programs/ProgramBank.h"

#include "foundation/data/JSONTreeOutput.h"

#include <memory>

// The ordering sortPrograms() hands to quickSort: names compared ignoring case, so "bass" and
// "Bass" sort as equal.
int ProgramBank::ProgramComparator::compare(Program* const& a, Program* const& b) const
{
    return String::compareIgnoreCase(a->getName(), b->getName());
}

bool ProgramBank::ProgramComparator::equals(Program* const& a, Program* const& b) const
{
    return String::equalsIgnoreCase(a->getName(), b->getName());
}

//==============================================================================
ProgramBank::ProgramBank(const String& bankName, const ApplicationDescriptor* applicationDescriptor)
    : ProgramBank(bankName,
                  Program(String("Default"), applicationDescriptor->getParameterCount(), applicationDescriptor->getShortName()),
                  applicationDescriptor)
{
}

// The descriptor is dereferenced here, so it must not be null. The bank version starts as the
// descriptor's version.
ProgramBank::ProgramBank(const String& bankName, const Program& templateToUse, const ApplicationDescriptor* applicationDescriptor)
    : name(bankName),
      version(applicationDescriptor->getVersion()),
      templateProgram(templateToUse),
      descriptor(applicationDescriptor)
{
    // name, version and templateProgram are declared before programs, so all three are set by the
    // time the first clone is stamped.
    programs.adopt(Program::clone(name, version, templateProgram));
}

// The programs are copied deeply rather than shared, so changing a copy's programs leaves other's
// untouched.
ProgramBank::ProgramBank(const ProgramBank& other)
    : JSON::Convertible(),
      name(other.name),
      version(other.version),
      templateProgram(other.templateProgram),
      defaultProgramIndex(other.defaultProgramIndex),
      metadata(other.metadata),
      descriptor(other.descriptor),
      readOnly(other.readOnly)
{
    copyProgramsFrom(other);
}

ProgramBank& ProgramBank::operator=(const ProgramBank& other)
{
    // Without this check, programs.clear() would drop the very programs that copyProgramsFrom() is
    // about to read.
    if (this != &other)
    {
        name = other.name;
        version = other.version;
        templateProgram = other.templateProgram;
        defaultProgramIndex = other.defaultProgramIndex;
        metadata = other.metadata;
        descriptor = other.descriptor;
        readOnly = other.readOnly;
        programs.clear();
        copyProgramsFrom(other);
    }
    return *this;
}

ProgramBank::~ProgramBank() = default;

// Each clone takes this bank's current name and version, so name and version must be assigned
// before this is called, as both callers do.
void ProgramBank::copyProgramsFrom(const ProgramBank& other)
{
    for (int i = 0; i < other.programs.getCount(); ++i)
        programs.adopt(Program::clone(name, version, *other.programs[i]));
}

// Only names are compared; two banks of the same name with different programs are equal.
bool ProgramBank::operator==(const ProgramBank& other) const
{
    return String::equalsIgnoreCase(name, other.name);
}

//==============================================================================
void ProgramBank::setName(const String& newName)
{
    if (readOnly)
        return;
    name = newName;
    // Keeps each program's bank name and version in step with the bank's.
    stampPrograms();
}

void ProgramBank::setVersion(int32_t newVersion)
{
    if (readOnly)
        return;
    version = newVersion;
    stampPrograms();
}

void ProgramBank::stampPrograms()
{
    for (int i = 0; i < programs.getCount(); ++i)
        programs[i]->setBankAndVersion(name, version);
}

Program* ProgramBank::getProgram(int index) const
{
    return index >= 0 && index < programs.getCount() ? programs[index] : nullptr;
}

int ProgramBank::indexOfProgram(const String& programName) const
{
    // A null name finds nothing rather than matching any program.
    if (programName.isNull())
        return -1;

    for (int i = 0; i < programs.getCount(); ++i)
        if (String::equalsIgnoreCase(programs[i]->getName(), programName))
            return i;
    return -1;
}

void ProgramBank::addProgram(const Program& program, bool makeDefault)
{
    // The copy comes first: program may be one of this bank's own.
    Program* const copy = Program::clone(name, version, program);
    // The lookup ignores case, so adding "Lead" to a bank holding "A" and "lead" replaces index 1
    // in place. The default index then stays where it was unless makeDefault is set.
    const int index = indexOfProgram(program.getName());

    if (index >= 0)
    {
        programs.set(index, copy);
        if (makeDefault)
            defaultProgramIndex = index;
        return;
    }

    programs.adopt(copy);
    if (makeDefault)
        defaultProgramIndex = programs.getCount() - 1;
}

// With programs A, B and C and a default of 2, removing index 0 leaves B and C with a default of
// 1, which still names C.
void ProgramBank::removeProgram(int index)
{
    programs.removeAt(index);
    if (index < defaultProgramIndex)
        --defaultProgramIndex;

    // Removing the last program while it was the default would leave an index that no text
    // written now could be read back with.
    if (defaultProgramIndex >= programs.getCount() && programs.getCount() > 0)
        defaultProgramIndex = programs.getCount() - 1;
}

void ProgramBank::removeDefaultProgram()
{
    // Does nothing when the default index names no program.
    if (getDefaultProgram() == nullptr)
        return;

    programs.removeAt(defaultProgramIndex);
    if (defaultProgramIndex > 0)
        --defaultProgramIndex;
}

void ProgramBank::clear()
{
    // The single copy left is stamped with the bank's name and version by addProgram().
    programs.clear();
    addProgram(templateProgram, false);
}

void ProgramBank::sortPrograms()
{
    programs.quickSort(ProgramComparator::getInstance(), 0, programs.getCount() - 1, true);
}

void ProgramBank::resetAllPrograms()
{
    for (int i = 0; i < programs.getCount(); ++i)
        programs[i]->resetToDefaults(true);
}

//==============================================================================
void ProgramBank::toJSON(Variant& target) const
{
    // The tree is built by the same writer calls as a text output, so the two forms cannot differ.
    JSONTreeOutput output(target);
    writeJSON(output);
}

void ProgramBank::writeJSON(JSONOutput& output) const
{
    output.beginObject();
    output.member("Name");
    output.value(name);

    // The short name written here is what fromJSON() later requires to match.
    output.member("Application");
    output.beginObject();
    output.member("Name");
    output.value(descriptor->getShortName());
    output.member("Vendor");
    output.value(descriptor->getVendor());
    output.member("Version");
    output.value(descriptor->getVersionString(false));
    output.endObject();

    output.member("Attributes");
    output.beginObject();
    output.member("Read Only");
    output.value(readOnly);
    output.member("Version");
    output.value(version);
    output.endObject();

    output.member("Programs");
    output.beginArray();
    for (int i = 0; i < programs.getCount(); ++i)
        programs[i]->writeJSON(output);
    output.endArray();

    output.member("Default Program");
    output.value(defaultProgramIndex);
    output.endObject();
}

// The checks run in order: the root must be an Object, with a String "Name", an "Application"
// Object and a matching application name.
Result ProgramBank::fromJSON(const Variant& source)
{
    if (! source.isObject())
        return Result(false, "JSON root is not an Object.");

    const Variant& sourceName = source.getMember("Name");
    if (! sourceName.isString())
        return Result(false, "Program Bank Name not valid.");

    const Variant& application = source.getMember("Application");
    if (! application.isObject())
        return Result(false, "Application object not present.");

    const Variant& applicationName = application.getMember("Name");
    if (! applicationName.isString())
        return Result(false, "Application name not valid.");
    // The application name must match exactly, including case.
    if (! (applicationName.getStringRef() == descriptor->getShortName()))
        return Result(false, "Application name doesn't match.");

    // readOnly is taken from the text before the programs are checked, so its old value is kept to
    // restore on the refusals below.
    const bool previousReadOnly = readOnly;
    // A missing or non-integer "Version" reads as 0.
    int32_t versionRead = 0;
    const Variant& attributes = source.getMember("Attributes");
    if (attributes.isObject())
    {
        const Variant& sourceReadOnly = attributes.getMember("Read Only");
        if (sourceReadOnly.isBool())
            readOnly = sourceReadOnly.getBool();

        const Variant& sourceVersion = attributes.getMember("Version");
        if (sourceVersion.isInt())
            versionRead = sourceVersion.getInt();
    }

    const Variant& elements = source.getMember("Programs");
    if (! elements.isArray())
        return Result(false, "Programs not found.");

    // Programs are read aside, so that a refused text leaves the bank as it was.
    const String nameRead = sourceName.getString();
    OwnedPointersSet<Program, ObjectAllocator> programsRead;
    for (int i = 0; i < elements.getArrayRef().getCount(); ++i)
    {
        const Variant& element = elements.getElement(i);
        // Elements that are not Objects, or that lack "Name", are skipped without failing the
        // read.
        if (! element.isObject() || ! Variant::hasMember(element.getObjectRef(), String("Name")))
            continue;

        // Read straight into the bank's own copy: a second copy per program doubled the work.
        auto program = std::make_unique<Program>(templateProgram);
        // A program whose read fails is dropped, and the others are kept.
        if (program->fromJSON(element).success)
        {
            // Each program carries the name and version from the text, not the bank's current
            // ones, since those are what the bank takes on below.
            program->setBankAndVersion(nameRead, versionRead);
            programsRead.adopt(program.release());
        }
    }

    const Variant& sourceDefault = source.getMember("Default Program");
    // With three programs read, a "Default Program" of 3 is refused below. A missing or
    // non-integer value reads as 0, the first program.
    const int32_t defaultRead = sourceDefault.isInt() ? sourceDefault.getInt() : 0;

    if (programsRead.getCount() == 0)
    {
        readOnly = previousReadOnly;
        return Result(false, "Programs list is empty.");
    }
    if (defaultRead < 0 || defaultRead >= programsRead.getCount())
    {
        readOnly = previousReadOnly;
        return Result(false, "Default Program not valid.");
    }

    // Reached only when at least one program was read and the default index names one of them.
    name = nameRead;
    version = versionRead;
    programs.swapWith(programsRead); // the programs held before go with programsRead
    defaultProgramIndex = defaultRead;
    return Result::ok;
}
