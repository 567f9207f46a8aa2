#pragma once

#include "containers/AbstractComparator.h"
#include "containers/HashMap.h"
#include "containers/OwnedPointersSet.h"
#include "containers/Singleton.h"
#include "foundation/data/JSON.h"
#include "framework/descriptor/ApplicationDescriptor.h"
#include "framework/programs/Program.h"

/**
    A named, versioned list of programs belonging to one application: the content of a bank
    file and of a saved plug-in state.

    Every program the bank takes in or reads starts as a copy of its template program, which
    declares every parameter and metadata key, and carries the bank's name and version. The
    bank writes the descriptor's short name into its JSON form and reads only text written for
    that same application.

    @code
    ProgramBank loaded(bank);                 // read into a copy...
    if (loaded.fromJSON(tree).success)
        bank = loaded;                        // ...and take it over only on success
    @endcode

    A text that would leave the bank without programs, or with a default program index outside
    the programs read, is refused and changes nothing.
*/
class ProgramBank : public JSON::Convertible
{
public:
    /** Orders programs by name, ignoring case. */
    class ProgramComparator : public AbstractComparator<Program*>, public Singleton<ProgramComparator>
    {
    public:
        int compare(Program* const& a, Program* const& b) const override;
        bool equals(Program* const& a, Program* const& b) const override;
    };

    /** One program named "Default" with the descriptor's parameter count at 0.5; the bank
        version is the descriptor's. The descriptor must outlive the bank. */
    ProgramBank(const String& bankName, const ApplicationDescriptor* applicationDescriptor);

    /** The same with a copy of templateToUse as template and as first program. */
    ProgramBank(const String& bankName, const Program& templateToUse, const ApplicationDescriptor* applicationDescriptor);

    ProgramBank(const ProgramBank& other);
    ProgramBank& operator=(const ProgramBank& other);
    ~ProgramBank() override;

    /** Names equal ignoring case. */
    bool operator==(const ProgramBank& other) const;
    bool operator!=(const ProgramBank& other) const { return ! operator==(other); }

    const String& getName() const { return name; }

    /** Ignored when read-only; otherwise every program carries the new name. */
    void setName(const String& newName);

    int32_t getVersion() const { return version; }
    void setVersion(int32_t newVersion);

    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool isNowReadOnly) { readOnly = isNowReadOnly; }

    int getProgramCount() const { return programs.getCount(); }

    /** The program at index, or null outside the list. */
    Program* getProgram(int index) const;

    const Program& getTemplateProgram() const { return templateProgram; }

    int getDefaultProgramIndex() const { return defaultProgramIndex; }
    void setDefaultProgramIndex(int index) { defaultProgramIndex = index; }

    /** The program at the default index, or null when the index is outside the list. */
    Program* getDefaultProgram() const { return getProgram(defaultProgramIndex); }

    bool hasProgramNamed(const String& programName) const { return indexOfProgram(programName) >= 0; }

    /** The first program whose name equals programName ignoring case; -1 for none or null. */
    int indexOfProgram(const String& programName) const;

    /** A copy of program, carrying this bank's name and version, replaces the first program of
        that name (ignoring case) in place, or is appended. */
    void addProgram(const Program& program, bool makeDefault);

    /** Removes the program; the default index follows the program it named when that moves,
        and names the new last program when the last one was the default. */
    void removeProgram(int index);

    /** Removes the default program; the default index then moves down by one when above 0. */
    void removeDefaultProgram();

    void removeAllPrograms() { programs.clear(); }

    /** Leaves one copy of the template. */
    void clear();

    void sortPrograms();

    /** Every program back to its defaults, resending its values. */
    void resetAllPrograms();

    const ApplicationDescriptor* getDescriptor() const { return descriptor; }

    /** Free bank-level values, copied with the bank and not saved. */
    const HashMap<String, Variant, DefaultHashGenerator>& getMetadataMap() const { return metadata; }
    Variant& getMetadata(const String& key) { return metadata.get(key); }
    void setMetadata(const String& key, const Variant& value) { metadata.set(key, value); }
    bool hasMetadata(const String& key) const { return metadata.contains(key); }
    void removeMetadata(const String& key) { metadata.remove(key); }

    /** Adds "Name", "Application", "Attributes", "Programs" and "Default Program". */
    void toJSON(Variant& target) const override;

    /** Writes the same members as one Object to output, each program as it comes. */
    void writeJSON(JSONOutput& output) const override;

    /** Reads a bank written for this application; see the class comment for what is refused. */
    Result fromJSON(const Variant& source) override;

private:
    void stampPrograms();
    void copyProgramsFrom(const ProgramBank& other);

    String name;
    int32_t version;
    OwnedPointersSet<Program, ObjectAllocator> programs;
    Program templateProgram;
    int32_t defaultProgramIndex = 0;
    HashMap<String, Variant, DefaultHashGenerator> metadata;
    const ApplicationDescriptor* descriptor;
    bool readOnly = false;
};
