#pragma once

#include "containers/Set.h"
#include "containers/Uncopyable.h"
#include "foundation/files/File.h"
#include "framework/programs/ProgramBankAggregator.h"

#include <functional>
#include <mutex>

/**
    Keeps a folder of bank files, one bank per file, and changes a bank and its file together.

    The files are the truth: every program operation reads the bank from its file first and
    writes the whole bank back afterwards, so several instances (or processes) working on the
    same folder see each other's changes. Every operation is safe to call from any thread; the
    aggregator handed out is a cache of all banks, rebuilt after a change.

    @code
    PersistingProgramBankManager banks(&descriptor, folder, templateProgram, ".json");
    if (banks.addProgram("Live", program) == PersistingProgramBankManager::done)
        ...
    @endcode

    Operations answer with the codes below. File names are made from bank names with every
    character that could lead out of the folder replaced, and no file that is already there is
    ever overwritten by a new or renamed bank.
*/
class PersistingProgramBankManager : private Uncopyable
{
public:
    enum Code
    {
        done = 0,
        bankExists = 1,
        noSuchBank = 2,
        bankNameEmpty = 3,
        programExists = 4,
        noSuchProgram = 5,
        lastProgram = 6,
        fileFailed = 7
    };

    /** One bank file with the manager's own copy of its bank. */
    class BankHandle
    {
    public:
        /** Holds a copy of bankToHold. */
        BankHandle(const File& bankFile, const ProgramBank& bankToHold);
        BankHandle(const BankHandle& other);
        BankHandle& operator=(const BankHandle& other);
        ~BankHandle();

        /** Both paths non-null and equal. */
        bool operator==(const BankHandle& other) const { return file == other.file; }

        /** Reads the file into the held bank, which stays as it was when that fails. */
        int load();

        /** Writes the held bank into the file. */
        int save();

        int deleteFile();

        /** Gives the file the name newName + fileExtension in its folder, then the bank the name
            newName (unless it is read-only), and saves. */
        int rename(const String& newName, const String& fileExtension);

        /** The bank as its file holds it now. */
        ProgramBank& getBank();

        const File& getFile() const { return file; }
        const String& getBankName() const { return bankName; }

    private:
        // The manager works on the bank it has just loaded, without reading the file again.
        friend class PersistingProgramBankManager;

        File file;
        String bankName;
        ProgramBank* bank;
    };

    /** Reads every file of folder whose extension is extension (with its dot, any case); files
        that are not banks of this application are skipped. */
    PersistingProgramBankManager(const ApplicationDescriptor* descriptor, const File& bankFolder,
                                 const Program& templateProgram, const String& bankExtension);

    int addBank(const ProgramBank& bank);
    int removeBank(const String& bankName);
    int renameBank(const String& oldName, const String& newName);
    int renameProgram(const String& bankName, const String& oldProgramName, const String& newProgramName);
    int addProgram(const String& bankName, const Program& program);

    /** Refused with lastProgram when it is the bank's only one: a bank file always holds one. */
    int removeProgram(const String& bankName, const Program& program);

    /** The stored program of that name takes the given program's values. */
    int updateProgram(const String& bankName, const Program& program);

    /** Every bank, as last read. The object is the manager's own: use it only while no other
        thread runs an operation of the manager. */
    ProgramBankAggregator& getAggregator();

    /** The name of the file that holds a bank of that name: no separator, no "..", nothing
        that a path would read as special at its start. */
    static String fileNameFor(const String& bankName);

private:
    int indexOfHandle(const String& bankName) const;

    /** Under the lock: reads the bank from its file, lets change work on it and, when change
        answers done, saves it and counts the change. */
    int changeBank(const String& bankName, const std::function<int(ProgramBank&)>& change);

    File folder;
    String extension;
    Set<BankHandle> handles;
    ProgramBankAggregator aggregator;
    int32_t changeCount = 0;
    int32_t builtCount = 0;
    std::mutex mutex;
};
