/*
 * Keeps one BankHandle per bank file, each owning a heap copy of its ProgramBank, plus a
 * ProgramBankAggregator rebuilt from them on demand. The constructor reads every matching file of
 * the folder once. After that, each operation takes the mutex, finds the handle by
 * case-insensitive bank name, reloads the bank from its file, changes it and writes the whole bank
 * back. Program operations share that path through changeBank, with a lambda that answers a Code.
 * Changes bump changeCount, and getAggregator rebuilds only when changeCount differs from
 * builtCount.
 */
#include "framework/programs/PersistingProgramBankManager.h"

#include "framework/programs/BankFile.h"

#include <memory>

namespace
{
    /** The bank that the file's text holds, read over bank; false when the text is no bank. */
    bool readBank(const File& file, ProgramBank& bank)
    {
        // Each step runs only when the one before succeeded; callers pass a bank they can drop
        // when this answers false.
        String text;
        Variant tree;
        return BankFile::readText(file, text).success
            && JSON::parse(text, tree).success
            && bank.fromJSON(tree).success;
    }
}

//==============================================================================
PersistingProgramBankManager::BankHandle::BankHandle(const File& bankFile, const ProgramBank& bankToHold)
    : file(bankFile), bankName(bankToHold.getName()), bank(new ProgramBank(bankToHold))
{
}

PersistingProgramBankManager::BankHandle::BankHandle(const BankHandle& other)
    : file(other.file), bankName(other.bankName), bank(new ProgramBank(*other.bank))
{
}

PersistingProgramBankManager::BankHandle& PersistingProgramBankManager::BankHandle::operator=(const BankHandle& other)
{
    if (this != &other)
    {
        file = other.file;
        bankName = other.bankName;
        // The new copy is made before the old one is deleted, so a copy that throws leaves the
        // handle with its old bank.
        ProgramBank* const old = bank;
        bank = new ProgramBank(*other.bank);
        delete old;
    }
    return *this;
}

PersistingProgramBankManager::BankHandle::~BankHandle()
{
    delete bank;
}

int PersistingProgramBankManager::BankHandle::load()
{
    // An empty path or a missing file answers noSuchBank; a file that is there but does not read
    // answers fileFailed.
    if (file.getFullPathName().isNullOrEmpty() || ! file.exists())
        return noSuchBank;

    // The file is read over a copy of the held bank; on failure the unique_ptr frees that copy and
    // the held bank is untouched.
    auto fresh = std::make_unique<ProgramBank>(*bank);
    if (! readBank(file, *fresh))
        return fileFailed;

    delete bank;
    bank = fresh.release();
    return done;
}

int PersistingProgramBankManager::BankHandle::save()
{
    return BankFile::writeText(file, JSON::write(*bank)).success ? done : fileFailed;
}

int PersistingProgramBankManager::BankHandle::deleteFile()
{
    return file.deleteFile().success ? done : fileFailed;
}

int PersistingProgramBankManager::BankHandle::rename(const String& newName, const String& fileExtension)
{
    // Loading first means a file that no longer reads is neither renamed nor overwritten, and the
    // save below writes the file's current content.
    const int loaded = load();
    if (loaded != done)
        return loaded;

    const File target = file.getParentDirectory().getChildFile(fileNameFor(newName) + fileExtension);
    // The handle's own file does not count as taken.
    if (target != file && target.exists())
        return bankExists;

    if (! file.rename(target.getFileName(true)).success)
        return fileFailed;

    // bankName is taken from the bank after setName, so it follows whatever name the bank actually
    // has.
    bank->setName(newName);
    bankName = bank->getName();
    return save();
}

ProgramBank& PersistingProgramBankManager::BankHandle::getBank()
{
    // The result of load is not used: when the file does not read, the copy held since the last
    // successful load is returned.
    load();
    return *bank;
}

//==============================================================================
PersistingProgramBankManager::PersistingProgramBankManager(const ApplicationDescriptor* descriptor, const File& bankFolder,
                                                           const Program& templateProgram, const String& bankExtension)
    : folder(bankFolder), extension(bankExtension), aggregator(descriptor)
{
    if (folder.getFullPathName().isNullOrEmpty() || ! folder.isDirectory())
        return;

    for (File::DirectoryIterator entries(folder); entries.hasNext();)
    {
        const File entry = entries.next();
        if (! String::equalsIgnoreCase(entry.getFileExtension(true), extension))
            continue;

        // Each file is read over a fresh bank built from templateProgram, and files that do not
        // read are skipped.
        ProgramBank bank(String("Default"), templateProgram, descriptor);
        if (! readBank(entry, bank))
            continue;

        handles.add(BankHandle(entry, bank));
        // changeCount and builtCount both stay 0 here, so the aggregator filled now is used until
        // the first change.
        aggregator.addBank(bank, false);
    }
}

String PersistingProgramBankManager::fileNameFor(const String& bankName)
{
    // For "../a/b": the separators give ".._a_b", replacing ".." gives ".__a_b", and replacing the
    // leading dot gives "___a_b".
    String name = bankName.replace("/", "_").replace("\\", "_");
    while (name.contains(".."))
        name = name.replace("..", "._");

    // A leading "." would hide the file, a leading "~" would make it a home folder.
    if (name.startsWith('.') || name.startsWith('~'))
        name = "_" + name.substring(1);
    return name;
}

int PersistingProgramBankManager::indexOfHandle(const String& bankName) const
{
    // Names that differ only in case count as the same bank.
    for (int i = 0; i < handles.getCount(); ++i)
        if (String::equalsIgnoreCase(handles[i].getBankName(), bankName))
            return i;
    return -1;
}

int PersistingProgramBankManager::changeBank(const String& bankName, const std::function<int(ProgramBank&)>& change)
{
    // The lock is held across load, change and save, so change must not call another operation of
    // this manager, since std::mutex is not recursive.
    const std::lock_guard<std::mutex> lock(mutex);

    const int index = indexOfHandle(bankName);
    if (index < 0)
        return noSuchBank;

    // A file that no longer reads is not overwritten with an older copy of its bank.
    BankHandle& handle = handles[index];
    const int loaded = handle.load();
    if (loaded != done)
        return loaded;

    // When change answers anything but done, nothing is saved and changeCount stays as it was; the
    // next load rereads the file.
    const int changed = change(*handle.bank);
    if (changed != done)
        return changed;

    const int saved = handle.save();
    if (saved == done)
        ++changeCount;
    return saved;
}

//==============================================================================
int PersistingProgramBankManager::addBank(const ProgramBank& bank)
{
    const std::lock_guard<std::mutex> lock(mutex);

    if (bank.getName().isNullOrEmpty())
        return bankNameEmpty;
    if (indexOfHandle(bank.getName()) >= 0)
        return bankExists;

    // Another name may lead to the same file, and a file may be there that no handle holds.
    const File file = folder.getChildFile(fileNameFor(bank.getName()) + extension);
    if (file.exists())
        return bankExists;
    for (int i = 0; i < handles.getCount(); ++i)
        if (handles[i].getFile() == file)
            return bankExists;

    // The file is written before the handle joins the set, so a failed save leaves no handle
    // behind.
    BankHandle handle(file, bank);
    const int code = handle.save();
    if (code == done)
    {
        handles.add(handle);
        ++changeCount;
    }
    return code;
}

int PersistingProgramBankManager::removeBank(const String& bankName)
{
    const std::lock_guard<std::mutex> lock(mutex);

    const int index = indexOfHandle(bankName);
    if (index < 0)
        return noSuchBank;
    // When the file cannot be deleted, the handle stays, so the bank is still listed.
    if (handles[index].deleteFile() != done)
        return fileFailed;

    handles.removeAt(index);
    ++changeCount;
    return done;
}

int PersistingProgramBankManager::renameBank(const String& oldName, const String& newName)
{
    const std::lock_guard<std::mutex> lock(mutex);

    // A new name that differs only in case is answered done without touching the file.
    if (String::equalsIgnoreCase(oldName, newName))
        return done;
    if (newName.isNullOrEmpty())
        return bankNameEmpty;
    if (indexOfHandle(newName) >= 0)
        return bankExists;

    const int index = indexOfHandle(oldName);
    if (index < 0)
        return noSuchBank;

    const int code = handles[index].rename(newName, extension);
    // The change is counted whatever code rename answers, so the next getAggregator rebuilds from
    // the handles.
    ++changeCount;
    return code;
}

int PersistingProgramBankManager::renameProgram(const String& bankName, const String& oldProgramName, const String& newProgramName)
{
    return changeBank(bankName, [&](ProgramBank& bank) {
        Program* const program = bank.getProgram(bank.indexOfProgram(oldProgramName));
        if (program == nullptr)
            return noSuchProgram;
        if (bank.hasProgramNamed(newProgramName))
            return programExists;

        program->setName(newProgramName);
        return done;
    });
}

int PersistingProgramBankManager::addProgram(const String& bankName, const Program& program)
{
    return changeBank(bankName, [&](ProgramBank& bank) {
        if (bank.hasProgramNamed(program.getName()))
            return programExists;

        bank.addProgram(program, false);
        return done;
    });
}

int PersistingProgramBankManager::removeProgram(const String& bankName, const Program& program)
{
    return changeBank(bankName, [&](ProgramBank& bank) {
        const int index = bank.indexOfProgram(program.getName());
        if (index < 0)
            return noSuchProgram;
        // This keeps at least one program in every bank file.
        if (bank.getProgramCount() == 1)
            return lastProgram;

        bank.removeProgram(index);
        return done;
    });
}

int PersistingProgramBankManager::updateProgram(const String& bankName, const Program& program)
{
    return changeBank(bankName, [&](ProgramBank& bank) {
        Program* const stored = bank.getProgram(bank.indexOfProgram(program.getName()));
        if (stored == nullptr)
            return noSuchProgram;

        // Only parameters both programs have, and metadata keys the stored program declared, are
        // copied, through the Program setters.
        stored->copyValuesFrom(program);
        return done;
    });
}

ProgramBankAggregator& PersistingProgramBankManager::getAggregator()
{
    const std::lock_guard<std::mutex> lock(mutex);

    if (changeCount != builtCount)
    {
        // A rebuild keeps the default bank index.
        const int defaultIndex = aggregator.getDefaultBankIndex();
        while (aggregator.getBankCount() > 0)
            aggregator.removeBank(aggregator.getBankCount() - 1);
        // The default index read before the removals is set again before the banks are added back.
        aggregator.setDefaultBankIndex(defaultIndex);

        for (int i = 0; i < handles.getCount(); ++i)
            aggregator.addBank(handles[i].getBank(), false);
        builtCount = changeCount;
    }
    return aggregator;
}
