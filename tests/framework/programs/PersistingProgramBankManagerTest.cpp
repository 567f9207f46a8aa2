/*
 * Checks PersistingProgramBankManager against a real temporary folder. The tests cover which files
 * become banks, how bank and program operations write, rename or delete those files, and which
 * result code each returns. The ManagerTest fixture writes bank files straight to disk in the JSON
 * form a ProgramBank serializes to, and builds managers over that folder. It reads files back
 * through a fresh ProgramBank, so assertions see what is on disk rather than what the manager
 * holds. Several tests change files behind the manager's back to show that operations work from
 * the current file content.
 */
#include "framework/programs/PersistingProgramBankManager.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    using Manager = PersistingProgramBankManager;

    // Its short name is the Application name written into bank files; d.json in the first test
    // shows that a file naming another application is not read as a bank.
    struct SmallApplication : ApplicationDescriptor
    {
        SmallApplication()
        {
            setShortName("Velto");
            setParameterCount(1);
        }
    };

    /** A folder of bank files and a manager over it. */
    class ManagerTest : public ::testing::Test
    {
    protected:
        ManagerTest()
            : templateProgram("Default", 1, "Velto")
        {
            // Parameter 0 gets a unit range and default 0.5, the same gain program() uses when
            // none is given.
            templateProgram.declareParameter(0, "Gain", ParametricComponent::unitRange, 0.5f);
        }

        /** Writes a bank file holding programs of the given names. */
        void writeBank(const std::string& fileName, const std::string& bankName, const std::vector<std::string>& programs,
                       int defaultIndex = 0)
        {
            ProgramBank bank(String(bankName), templateProgram, &application);
            // The constructor leaves one program copied from the template; removing it first makes
            // the file hold exactly the listed names.
            bank.removeAllPrograms();
            for (const std::string& name : programs)
                bank.addProgram(Program(String(name), templateProgram), false);
            bank.setDefaultProgramIndex(defaultIndex);
            writeFileBytes(folder / fileName, textOf(bank));
        }

        static std::string textOf(const ProgramBank& bank)
        {
            Variant tree(Variant::Type::Object);
            bank.toJSON(tree);
            return JSON::write(tree).toStdString();
        }

        std::string fileText(const std::string& fileName) const
        {
            const std::vector<uint8_t> bytes = readFileBytes(folder / fileName);
            return std::string(bytes.begin(), bytes.end());
        }

        /** The bank that a file holds now, read the way the manager reads it. */
        ProgramBank fileBank(const std::string& fileName) const
        {
            // fromJSON replaces the starting name when the file reads; a failed parse or read is
            // recorded as a test failure, but a bank is still returned.
            ProgramBank bank("Unread", templateProgram, &application);
            Variant tree;
            EXPECT_TRUE(JSON::parse(String(fileText(fileName)), tree).success) << fileName;
            EXPECT_TRUE(bank.fromJSON(tree).success) << fileName;
            return bank;
        }

        std::vector<std::string> programNames(const std::string& fileName) const
        {
            const ProgramBank bank = fileBank(fileName);
            std::vector<std::string> names;
            for (int i = 0; i < bank.getProgramCount(); ++i)
                names.push_back(bank.getProgram(i)->getName().toStdString());
            return names;
        }

        std::vector<std::string> fileNames() const
        {
            std::vector<std::string> names;
            // Lists every entry, including pipes, folders and any leftover temporary file, so
            // tests can assert that nothing extra was created; sorting removes the dependence on
            // directory order.
            for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }

        static std::vector<std::string> bankNames(ProgramBankAggregator& aggregator)
        {
            std::vector<std::string> names;
            for (int i = 0; i < aggregator.getBankCount(); ++i)
                names.push_back(aggregator.getBank(i)->getName().toStdString());
            // Sorted so that expectations do not depend on the order in which the manager read the
            // folder.
            std::sort(names.begin(), names.end());
            return names;
        }

        Manager makeManager() const
        {
            // Every manager reads the fixture folder and treats files ending in .json as banks.
            return Manager(&application, File(String(folder.path())), templateProgram, ".json");
        }

        Program program(const std::string& name, float gain = 0.5f) const
        {
            Program made(String(name), templateProgram);
            made.setParameter(0, gain);
            return made;
        }

        TemporaryFolder folder;
        SmallApplication application;
        Program templateProgram;
    };
}

TEST_F(ManagerTest, TheFolderGivesOneBankPerReadableFileOfTheExtension)
{
    writeBank("A.json", "A", {"P"});
    // The extension differs only in case, and this file is still expected to load.
    writeBank("b.JSON", "b", {"P"});
    // Wrong extension, so it is skipped.
    writeBank("c.txt", "c", {"P"});
    // Valid bank text, but for another application.
    writeFileBytes(folder / "d.json", "{ \"Name\" : \"d\", \"Application\" : { \"Name\" : \"Other\" }, \"Programs\" : [ ] }");
    writeFileBytes(folder / "e.json", "not JSON");
    // Names the right application but has an empty Programs list, which ProgramBank::fromJSON
    // rejects, so it is skipped as well.
    writeFileBytes(folder / "f.json", "{ \"Name\" : \"f\", \"Application\" : { \"Name\" : \"Velto\" }, \"Programs\" : [ ] }");
    // Opening a FIFO for reading blocks until a writer appears, so the test only finishes if the
    // manager does not wait on this entry.
    ASSERT_EQ(0, mkfifo((folder / "pipe.json").c_str(), 0600));
    // A directory whose name ends in the extension.
    std::filesystem::create_directory(folder / "folder.json");
    writeFileBytes(folder / "huge.json", "");
    // Extends huge.json to 100 * 1024 * 1024 = 104857600 zero bytes; it must not appear as a bank.
    ASSERT_EQ(0, truncate((folder / "huge.json").c_str(), 100 * 1024 * 1024));

    Manager manager = makeManager();

    ProgramBankAggregator& aggregator = manager.getAggregator();
    EXPECT_EQ((std::vector<std::string> {"A", "b"}), bankNames(aggregator));
    // Banks were read, so there is a default at index 0.
    EXPECT_EQ(0, aggregator.getDefaultBankIndex());

    // The aggregator is not read again while nothing changed.
    std::filesystem::remove(folder / "A.json");
    // The same aggregator object comes back, still listing A although its file is gone.
    EXPECT_EQ(&aggregator, &manager.getAggregator());
    EXPECT_EQ((std::vector<std::string> {"A", "b"}), bankNames(manager.getAggregator()));

    // A folder that does not exist and an empty File; the test only needs these constructions to
    // complete.
    const Manager missing(&application, File(String(folder / "missing")), templateProgram, ".json");
    const Manager unnamed(&application, File(), templateProgram, ".json");
}

TEST_F(ManagerTest, AddingABankWritesItsFileUnlessTheNameOrTheFileIsTaken)
{
    writeBank("Live.json", "Live", {"P"});
    // Not bank text, but this file occupies the file name of a bank called Foreign.
    writeFileBytes(folder / "Foreign.json", "someone else's file");
    Manager manager = makeManager();
    const std::vector<std::string> before = fileNames();

    // Bank names are compared without regard to case, so LIVE collides with Live.
    EXPECT_EQ(Manager::bankExists, manager.addBank(ProgramBank("LIVE", templateProgram, &application)));
    // No bank named Foreign was loaded, yet its file exists, so adding the bank is refused with
    // bankExists rather than overwriting that file.
    EXPECT_EQ(Manager::bankExists, manager.addBank(ProgramBank("Foreign", templateProgram, &application)));
    // Both an empty literal and a null String count as an empty name.
    EXPECT_EQ(Manager::bankNameEmpty, manager.addBank(ProgramBank("", templateProgram, &application)));
    EXPECT_EQ(Manager::bankNameEmpty, manager.addBank(ProgramBank(String(), templateProgram, &application)));
    // None of the failed adds may create, change or remove a file.
    EXPECT_EQ(before, fileNames());
    EXPECT_EQ("someone else's file", fileText("Foreign.json"));

    ASSERT_EQ(Manager::done, manager.addBank(ProgramBank("Studio", templateProgram, &application)));
    // The new file begins with '{', so it holds bank text and is not empty.
    EXPECT_EQ('{', fileText("Studio.json").front());
    EXPECT_EQ("Studio", fileBank("Studio.json").getName().toStdString());
    EXPECT_EQ((std::vector<std::string> {"Live", "Studio"}), bankNames(manager.getAggregator()));
}

TEST_F(ManagerTest, FileNamesCannotLeadOutOfTheFolder)
{
    // Each pair is a bank name and the file name expected for it: none of the expected names
    // contains a path separator or starts with '.' or '~', and letters outside ASCII stay as they
    // are.
    const struct { std::string bankName; std::string fileName; } cases[] = {
        {"../../evil", "___.__evil.json"},
        {"a/b\\c", "a_b_c.json"},
        {".hidden", "_hidden.json"},
        {"..", "__.json"},
        {"~root", "_root.json"},
        {"Böse Bank", "Böse Bank.json"},
    };
    Manager manager = makeManager();
    for (const auto& c : cases)
    {
        // fileNameFor returns the name without its extension, so the test appends .json.
        EXPECT_EQ(c.fileName, (Manager::fileNameFor(String(c.bankName)) + ".json").toStdString()) << c.bankName;
        EXPECT_EQ(Manager::done, manager.addBank(ProgramBank(String(c.bankName), templateProgram, &application))) << c.bankName;
        EXPECT_TRUE(std::filesystem::exists(folder / c.fileName)) << c.bankName;
    }
    // Six banks give six files, so no two bank names collapsed onto the same file.
    EXPECT_EQ(std::size(cases), fileNames().size());
    // a_b_c is a new bank name, but its file a_b_c.json already belongs to the bank named a/b\c,
    // so the add is refused.
    EXPECT_EQ(Manager::bankExists, manager.addBank(ProgramBank("a_b_c", templateProgram, &application)));
}

TEST_F(ManagerTest, RenamingABankMovesItsFileAndItsName)
{
    writeBank("Old.json", "Old", {"P"});
    writeBank("Other.json", "Other", {"P"});
    Manager manager = makeManager();

    // A change of case alone is reported as done, and the listing below shows that the file keeps
    // the name Old.json.
    EXPECT_EQ(Manager::done, manager.renameBank("Old", "OLD"));
    // other matches Other without regard to case, so the rename is refused.
    EXPECT_EQ(Manager::bankExists, manager.renameBank("Old", "other"));
    EXPECT_EQ(Manager::noSuchBank, manager.renameBank("Missing", "New"));
    EXPECT_EQ(Manager::bankNameEmpty, manager.renameBank("Old", ""));
    // None of these four calls moved a file.
    EXPECT_EQ((std::vector<std::string> {"Old.json", "Other.json"}), fileNames());

    // The old name is also looked up without regard to case.
    ASSERT_EQ(Manager::done, manager.renameBank("old", "New"));
    EXPECT_EQ((std::vector<std::string> {"New.json", "Other.json"}), fileNames());
    EXPECT_EQ("New", fileBank("New.json").getName().toStdString());
    // Every program inside the file carries the new bank name too.
    EXPECT_EQ("New", fileBank("New.json").getProgram(0)->getBank().toStdString());

    // The manager knows the bank by its new name only.
    EXPECT_EQ(Manager::done, manager.addProgram("New", program("Q")));
    EXPECT_EQ(Manager::noSuchBank, manager.addProgram("Old", program("R")));
    EXPECT_EQ((std::vector<std::string> {"New", "Other"}), bankNames(manager.getAggregator()));
}

TEST_F(ManagerTest, ProgramOperationsChangeTheFileAndAnswerWithTheirCodes)
{
    // Default index 2 points at C.
    writeBank("Live.json", "Live", {"A", "B", "C"}, 2);
    Manager manager = makeManager();

    EXPECT_EQ(Manager::noSuchBank, manager.addProgram("Missing", program("X")));
    // a matches A without regard to case.
    EXPECT_EQ(Manager::programExists, manager.addProgram("Live", program("a")));
    EXPECT_EQ(Manager::noSuchProgram, manager.renameProgram("Live", "X", "Y"));
    // A null old name finds no program.
    EXPECT_EQ(Manager::noSuchProgram, manager.renameProgram("Live", String(), "Y"));
    // Renaming onto b is refused because B exists, even though the case differs.
    EXPECT_EQ(Manager::programExists, manager.renameProgram("Live", "A", "b"));
    EXPECT_EQ(Manager::noSuchProgram, manager.removeProgram("Live", program("X")));
    EXPECT_EQ(Manager::noSuchProgram, manager.updateProgram("Live", program("X")));

    ASSERT_EQ(Manager::done, manager.addProgram("Live", program("D")));
    ASSERT_EQ(Manager::done, manager.renameProgram("Live", "a", "First"));
    // The update finds D by the name d and stores gain 0.75; the list below shows the name in the
    // file stays D.
    ASSERT_EQ(Manager::done, manager.updateProgram("Live", program("d", 0.75f)));
    EXPECT_EQ((std::vector<std::string> {"First", "B", "C", "D"}), programNames("Live.json"));
    // Index 3 is D.
    EXPECT_EQ(0.75f, fileBank("Live.json").getProgram(3)->getParameterValue(0));

    // Removing a program before the default keeps the default on the same program.
    ASSERT_EQ(Manager::done, manager.removeProgram("Live", program("b")));
    EXPECT_EQ((std::vector<std::string> {"First", "C", "D"}), programNames("Live.json"));
    // B was at index 1, before the default at 2, so the default moves to 1 and still points at C.
    EXPECT_EQ(1, fileBank("Live.json").getDefaultProgramIndex());
}

TEST_F(ManagerTest, ReadOnlyProgramsKeepTheirNames)
{
    writeBank("Live.json", "Live", {"A"});
    ProgramBank bank = fileBank("Live.json");
    // The only program is made read-only in the file itself, before the manager reads it.
    bank.getProgram(0)->setReadOnly(true);
    writeFileBytes(folder / "Live.json", textOf(bank));
    const std::string before = fileText("Live.json");
    Manager manager = makeManager();

    // The rename reports done but leaves the file exactly as it was, byte for byte.
    EXPECT_EQ(Manager::done, manager.renameProgram("Live", "A", "B"));
    EXPECT_EQ(before, fileText("Live.json"));
}

TEST_F(ManagerTest, ABankFileAlwaysKeepsOneProgram)
{
    writeBank("Live.json", "Live", {"A"});
    Manager manager = makeManager();

    // lastProgram refuses to empty the bank, in line with ProgramBank::fromJSON rejecting an empty
    // program list.
    EXPECT_EQ(Manager::lastProgram, manager.removeProgram("Live", program("A")));
    EXPECT_EQ((std::vector<std::string> {"A"}), programNames("Live.json"));
}

TEST_F(ManagerTest, TheFilesAreTheTruth)
{
    writeBank("Live.json", "Live", {"A"});
    Manager manager = makeManager();

    // Rewrites the file after the manager has already read the folder.
    writeBank("Live.json", "Live", {"A", "Elsewhere"});
    // The add sees Elsewhere, so the manager reads the file again instead of relying on its
    // earlier copy.
    EXPECT_EQ(Manager::programExists, manager.addProgram("Live", program("elsewhere")));
    EXPECT_EQ((std::vector<std::string> {"A", "Elsewhere"}), programNames("Live.json"));

    // A file that no longer reads is not overwritten with an older copy.
    writeFileBytes(folder / "Live.json", "{ broken");
    // fileFailed is returned when the current file does not parse, and the broken text is left in
    // place.
    EXPECT_EQ(Manager::fileFailed, manager.addProgram("Live", program("New")));
    EXPECT_EQ("{ broken", fileText("Live.json"));

    std::filesystem::remove(folder / "Live.json");
    // With its file deleted, the bank is unknown, and the update must not create the file again.
    EXPECT_EQ(Manager::noSuchBank, manager.updateProgram("Live", program("A")));
    EXPECT_FALSE(std::filesystem::exists(folder / "Live.json"));
}

// Names are bytes: a bank of Latin-1 names, as an old archive leaves them, keeps them unchanged.
TEST_F(ManagerTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // Wraps the raw bytes of text in a String.
    const auto bytes = [](const std::string& text) { return String::fromBytes(text.data(), text.data() + text.size()); };
    ProgramBank bank(bytes("B\xFCro"), templateProgram, &application);
    bank.removeAllPrograms();
    bank.addProgram(Program(bytes("Caf\xE9"), templateProgram), false);
    // The file name uses the same bytes as the bank name.
    writeFileBytes(folder / "B\xFCro.json", textOf(bank));

    Manager manager = makeManager();

    ASSERT_EQ((std::vector<std::string> {"B\xFCro"}), bankNames(manager.getAggregator()));
    EXPECT_EQ(Manager::done, manager.renameProgram(bytes("B\xFCro"), bytes("Caf\xE9"), bytes("Th\xE9")));
    // The new program name appears in the file, quoted, with exactly the bytes it was given.
    EXPECT_NE(std::string::npos, fileText("B\xFCro.json").find("\"Th\xE9\""));
}

TEST_F(ManagerTest, RemovingABankDeletesItsFile)
{
    writeBank("Live.json", "Live", {"A"});
    writeBank("Studio.json", "Studio", {"A"});
    Manager manager = makeManager();
    ASSERT_EQ(2, manager.getAggregator().getBankCount());

    EXPECT_EQ(Manager::noSuchBank, manager.removeBank("Missing"));
    // The bank is found without regard to case, and its file is deleted.
    ASSERT_EQ(Manager::done, manager.removeBank("LIVE"));

    EXPECT_EQ((std::vector<std::string> {"Studio.json"}), fileNames());
    EXPECT_EQ((std::vector<std::string> {"Studio"}), bankNames(manager.getAggregator()));
    // The manager no longer knows Live either.
    EXPECT_EQ(Manager::noSuchBank, manager.addProgram("Live", program("B")));
}

TEST_F(ManagerTest, ABankFileBehindALinkIsSavedWhereTheLinkLeadsWithItsMode)
{
    TemporaryFolder elsewhere;
    writeBank("Live.json", "Live", {"A"});
    // Moves the real file to another folder and leaves a symbolic link in its place.
    std::filesystem::rename(folder / "Live.json", elsewhere / "Live.json");
    // The target gets mode 0600, which the save must keep.
    ASSERT_EQ(0, chmod((elsewhere / "Live.json").c_str(), 0600));
    std::filesystem::create_symlink(elsewhere / "Live.json", folder / "Live.json");
    Manager manager = makeManager();

    ASSERT_EQ(Manager::done, manager.addProgram("Live", program("B")));

    // The link survives the save and is not replaced by a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Live.json"));
    EXPECT_EQ((std::vector<std::string> {"A", "B"}), programNames("Live.json"));
    struct stat status {};
    ASSERT_EQ(0, stat((elsewhere / "Live.json").c_str(), &status));
    // Masks the mode to its permission bits (07777) and expects 0600 unchanged.
    EXPECT_EQ(0600u, status.st_mode & 07777);
}

TEST_F(ManagerTest, ASaveThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    writeBank("Live.json", "Live", {"A"});
    const std::string before = fileText("Live.json");
    Manager manager = makeManager();

    // The child may write files of a few bytes only; its writes fail as on a full disk.
    const auto addWithSmallFilesOnly = [&] {
        // With SIGXFSZ left at its default action, writing past the limit would kill the child;
        // ignored, the write fails with an error the manager has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sets the soft and hard file size limits to 64 bytes.
        const rlimit limit {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit ends the child at once, with the manager's result code as its exit status.
        _exit(manager.addProgram("Live", program("B")));
    };
    // EXPECT_EXIT runs the lambda in a child process, so the limit never reaches the test process;
    // the child must exit with fileFailed.
    EXPECT_EXIT(addWithSmallFilesOnly(), ::testing::ExitedWithCode(Manager::fileFailed), "");

    // The failed save left the old text intact.
    EXPECT_EQ(before, fileText("Live.json"));
    // The failed save also left no temporary or partial file beside the bank file.
    EXPECT_EQ((std::vector<std::string> {"Live.json"}), fileNames());
}
