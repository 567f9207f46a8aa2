/*
 * Holds banks by value, each one a full copy. addBank() keeps names unique ignoring case, and the
 * default index follows removals. The JSON form wraps each bank's own writer. Reading rebuilds
 * every bank from a fresh bank made with the shared descriptor.
 */
#include "framework/programs/ProgramBankAggregator.h"

#include "foundation/data/JSONTreeOutput.h"

ProgramBankAggregator::ProgramBankAggregator(const ApplicationDescriptor* applicationDescriptor)
    : descriptor(applicationDescriptor)
{
}

void ProgramBankAggregator::addBank(const ProgramBank& bank, bool makeDefault)
{
    const int present = indexOfBank(bank.getName());
    if (present >= 0)
    {
        if (makeDefault)
            defaultBankIndex = present;
        return;
    }

    banks.add(bank);
    // The first bank added becomes the default while the default index is still -1.
    if (makeDefault || defaultBankIndex == -1)
        defaultBankIndex = banks.getCount() - 1;
}

void ProgramBankAggregator::removeBank(int index)
{
    banks.removeAt(index);
    // With banks A, B and C and a default of 2, removing 0 moves the default to 1, still naming C.
    if (index < defaultBankIndex)
        --defaultBankIndex;
}

ProgramBank* ProgramBankAggregator::getBank(int index)
{
    return index >= 0 && index < banks.getCount() ? &banks[index] : nullptr;
}

int ProgramBankAggregator::indexOfBank(const String& bankName) const
{
    if (bankName.isNull())
        return -1;

    for (int i = 0; i < banks.getCount(); ++i)
        if (String::equalsIgnoreCase(banks[i].getName(), bankName))
            return i;
    return -1;
}

void ProgramBankAggregator::toJSON(Variant& target) const
{
    JSONTreeOutput output(target);
    writeJSON(output);
}

void ProgramBankAggregator::writeJSON(JSONOutput& output) const
{
    output.beginObject();
    output.member("Program Banks");
    output.beginArray();
    for (int i = 0; i < banks.getCount(); ++i)
        banks[i].writeJSON(output);
    output.endArray();
    output.member("Default Program Bank");
    output.value(defaultBankIndex);
    output.endObject();
}

Result ProgramBankAggregator::fromJSON(const Variant& source)
{
    if (! source.isObject())
        return Result(false, "JSON root is not an Object.");

    const Variant& elements = source.getMember("Program Banks");
    if (! elements.isArray())
        return Result(false, "Program Banks not found.");

    // The banks held are dropped before any element is read, so elements that fail to read are
    // simply left out.
    banks.clear();
    for (int i = 0; i < elements.getArrayRef().getCount(); ++i)
    {
        const Variant& element = elements.getElement(i);
        if (! element.isObject() || ! Variant::hasMember(element.getObjectRef(), "Name"))
            continue;

        // Each bank starts fresh with the descriptor's template, so it reads only text for the
        // same application.
        ProgramBank bank(String("Default"), descriptor);
        if (bank.fromJSON(element).success)
            banks.add(bank);
    }

    const Variant& sourceDefault = source.getMember("Default Program Bank");
    // The index is taken as written, and is 0 when it is missing.
    defaultBankIndex = sourceDefault.isInt() ? sourceDefault.getInt() : 0;
    return Result::ok;
}
