#pragma once

#include "containers/Set.h"
#include "foundation/data/JSON.h"
#include "framework/programs/ProgramBank.h"

/**
    A list of banks with names unique ignoring case, one of them the default: every bank of a
    bank folder at once, with a JSON form of its own.

    @code
    ProgramBankAggregator banks(&descriptor);
    banks.addBank(factoryBank, true);
    ProgramBank* current = banks.getDefaultBank();
    @endcode
*/
class ProgramBankAggregator : public JSON::Convertible
{
public:
    /** No banks, no default. The descriptor must outlive the aggregator and its banks. */
    explicit ProgramBankAggregator(const ApplicationDescriptor* applicationDescriptor);

    /** A copy of bank is appended unless a bank of that name (ignoring case) is present; with
        makeDefault, or when there was no default, the bank of that name becomes the default. */
    void addBank(const ProgramBank& bank, bool makeDefault);

    /** Removes the bank; the default index follows the bank it named when that moves. */
    void removeBank(int index);

    int getBankCount() const { return banks.getCount(); }

    /** The bank at index, or null outside the list. */
    ProgramBank* getBank(int index);

    /** The first bank named bankName ignoring case; -1 for none or a null name. */
    int indexOfBank(const String& bankName) const;
    bool hasBank(const String& bankName) const { return indexOfBank(bankName) >= 0; }

    int getDefaultBankIndex() const { return defaultBankIndex; }
    void setDefaultBankIndex(int index) { defaultBankIndex = index; }

    /** The bank at the default index, or null when it names none. */
    ProgramBank* getDefaultBank() { return getBank(defaultBankIndex); }

    /** Adds "Program Banks" and "Default Program Bank". */
    void toJSON(Variant& target) const override;

    /** Writes the same members as one Object to output, each bank as it comes. */
    void writeJSON(JSONOutput& output) const override;

    /** Replaces every bank by the banks of the text that read (the first of a name wins). */
    Result fromJSON(const Variant& source) override;

private:
    Set<ProgramBank> banks;
    int32_t defaultBankIndex = -1;
    const ApplicationDescriptor* descriptor;
};
