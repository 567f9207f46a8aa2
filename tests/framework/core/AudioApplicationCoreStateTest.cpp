/*
 * Tests of saving and restoring the core's state as JSON text, through byte blocks handed over by
 * the host and through bank files and memory buffers. The fixture gives the core one parameter,
 * one metadata key and two extra programs, three programs in all, then clears the journal. Tests
 * round-trip getState into setState or a file and compare the restored bank, the current index and
 * the values. They also check that refused, malformed, oversized or unwritable input leaves the
 * bank and the file on disk as they were. Some tests fork a child with EXPECT_EXIT to run under a
 * file size limit or as another user.
 */
#include "framework/core/AudioApplicationCore.h"

#include "foundation/files/AtomicFileWriter.h"
#include "framework/core/RecordingCoreSupport.h"
#include "support/AllocationCounter.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Block = AudioApplicationCore::ByteBlock;

    // Sizes the block to exactly the text, with no terminating zero. The copy is skipped for empty
    // text, where there is nothing to copy.
    void fill(Block& block, const std::string& text)
    {
        block.resize(static_cast<int64_t>(text.size()));
        if (! text.empty())
            std::memcpy(block.data, text.data(), text.size());
    }

    // Takes the block's capacity as the text length. The first state test checks that the saved
    // state does not end in a zero byte, which this relies on.
    std::string textOf(const Block& block)
    {
        return std::string(reinterpret_cast<const char*>(block.data), static_cast<std::size_t>(block.capacity));
    }

    // Builds the String from raw bytes, so the path test can pass byte sequences that are not
    // valid UTF-8.
    String bytesOf(const std::string& text)
    {
        return String::fromBytes(text.data(), text.data() + text.size());
    }

    struct StateTest : ::testing::Test
    {
        StateTest()
        {
            core.addParameter(0, recording::parameter("Gain", 0));
            core.addMetadata("Path", Variant("none"));
            auto bankEditor = core.getBankEditor();
            bankEditor.addProgram(Program("One", core.getCurrentProgram()), false);
            bankEditor.addProgram(Program("Two", core.getCurrentProgram()), false);
            // Clears the journal, so each test sees only the events it causes.
            core.take();
        }

        recording::Descriptor descriptor;
        recording::Core core {descriptor};
        TemporaryFolder folder;
    };
}

TEST_F(StateTest, StateTextIsRecognisedAfterBlanksAndTabs)
{
    Block block(0);
    core.getState(block, false);
    const std::string text = textOf(block);
    ASSERT_EQ(text.front(), '{');
    ASSERT_NE(text.back(), '\0');

    // Blanks and tabs before the opening brace are accepted by both isStateText and setState.
    fill(block, "  \t" + text);
    EXPECT_TRUE(core.isStateText(block));
    EXPECT_TRUE(core.setState(block, false).success);

    // Seventy spaces are still recognised as state text, yet setState fails with the deserialise
    // message.
    fill(block, std::string(70, ' ') + text);
    EXPECT_TRUE(core.isStateText(block));
    const Result refused = core.setState(block, false);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, String("Unable to deserialize state"));

    // An empty or blank-only text is rejected, as is one with a newline or another character
    // before the brace; a newline does not count as a blank here.
    for (const char* notState : {"", "   ", "\n{}", "x{"})
    {
        fill(block, notState);
        EXPECT_FALSE(core.isStateText(block)) << notState;
    }
}

TEST_F(StateTest, GetThenSetRestoresTheBankAndAppliesItsDefaultProgram)
{
    core.selectProgram(2, false);
    core.setParameter(0, false, 0.25f);
    core.setMetadata("Path", Variant("two.wav"), false);
    Block block(0);
    core.getState(block, false);

    // After this the bank has two programs with program 0 current. The restore must bring back all
    // three, index 2 and the values of Two, ending with the program event for Two.
    core.selectProgram(0, false);
    core.getBankEditor().removeProgram(1);
    core.take();

    ASSERT_TRUE(core.setState(block, false).success);
    EXPECT_EQ(core.getProgramCount(), 3);
    EXPECT_EQ(core.getCurrentProgramIndex(), 2);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.25f);
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("two.wav"));
    EXPECT_EQ(core.take().back(), "event 9 Two");
}

TEST_F(StateTest, ProgramOnlyRestoreLeavesTheOtherProgramsAndTheIndex)
{
    core.selectProgram(1, false);
    core.setParameter(0, false, 0.75f);
    Block block(0);
    // Passing true saves only the current program.
    core.getState(block, true);

    core.setParameter(0, false, 0.1f);
    core.getProgramBank().getProgram(2)->setParameter(0, 0.9f);
    // The program-only restore puts 0.75 back into program 1. It leaves the 0.9 written into
    // program 2, the index and the count of three as they were.
    ASSERT_TRUE(core.setState(block, true).success);
    EXPECT_EQ(core.getCurrentProgramIndex(), 1);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.75f);
    EXPECT_FLOAT_EQ(core.getProgramBank().getProgram(2)->getParameterValue(0), 0.9f);
    EXPECT_EQ(core.getProgramCount(), 3);
}

// A host saves the whole bank on every save and autosave: its text is written as it goes, with
// no tree of the bank in between, so nothing is allocated per program (only the text's buffer
// grows now and then).
TEST_F(StateTest, SavingALargeBankAllocatesNothingPerProgram)
{
    // Loads a bank of the given size through setState, then counts allocations during getState
    // alone.
    const auto allocationsToSave = [&](int programs) {
        std::string text = "{ \"Name\" : \"Large\", \"Application\" : { \"Name\" : \"Recorder\" }, \"Programs\" : [ ";
        for (int i = 0; i < programs; ++i)
            text += (i == 0 ? "" : ", ") + std::string("{ \"Name\" : \"P") + std::to_string(i) + "\", \"Parameters\" : [ { \"Gain\" : 0.25 } ] }";
        Block block(0);
        fill(block, text + " ] }");
        EXPECT_TRUE(core.setState(block, false).success);
        EXPECT_EQ(core.getProgramCount(), programs);
        return AllocationCounter::countDuring([&] { core.getState(block, false); });
    };

    const long forSome = allocationsToSave(500);
    const long forTwiceAsMany = allocationsToSave(1000);
    // Under 100 allocations for 500 programs, and at most two more for 1000, so the count cannot
    // grow with the number of programs.
    EXPECT_LT(forSome, 100);
    EXPECT_LE(forTwiceAsMany - forSome, 2);
}

TEST_F(StateTest, RefusedOrBrokenStatesChangeNothingAndSaySo)
{
    Block block(0);
    core.getState(block, false);
    core.getBankEditor().removeProgram(2);
    core.take();

    // With refuseBanks set on the recording core, setState fails with its message and the
    // two-program bank stays.
    core.refuseBanks = true;
    const Result refused = core.setState(block, false);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, String("bank refused"));
    EXPECT_EQ(core.getProgramCount(), 2);

    core.refuseBanks = false;
    // Truncated JSON and a JSON array are refused, in full and program-only restores alike. The
    // bank is kept and no event is posted.
    fill(block, "{ \"Name\" : ");
    EXPECT_FALSE(core.setState(block, false).success);
    fill(block, "[1, 2]");
    EXPECT_FALSE(core.setState(block, false).success);
    EXPECT_FALSE(core.setState(block, true).success);
    EXPECT_EQ(core.getProgramCount(), 2);
    EXPECT_TRUE(core.take().empty());
}

TEST_F(StateTest, BankFilesReportMissingAndUnreadableFiles)
{
    const std::string empty = folder / "empty.json";
    // An empty file opens but fails to parse. A missing file and a directory both fail to open.
    writeFileBytes(empty, std::string());
    Result result = core.loadProgramBank(String(empty));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, String("Error parsing the file."));

    result = core.loadProgramBank(String(folder / "missing.json"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, String("Error opening the file."));

    result = core.loadProgramBank(String(folder.path()));
    EXPECT_EQ(result.message, String("Error opening the file."));

    const std::string huge = folder / "huge.json";
    // About 17 MiB of blanks between braces is refused, and the bank keeps its three programs.
    writeFileBytes(huge, "{" + std::string(17 * 1024 * 1024, ' ') + "}");
    result = core.loadProgramBank(String(huge));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(core.getProgramCount(), 3);
}

TEST_F(StateTest, SavedBanksLoadBackAndReplaceLongerFilesExactly)
{
    const std::string path = folder / "bank.json";
    // A longer file is in place first. The later equality with the getState text therefore also
    // shows that none of the old 100000 bytes were left past the new end.
    writeFileBytes(path, std::string(100000, 'x'));
    ASSERT_TRUE(core.saveProgramBank(String(path)).success);

    Block block(0);
    core.getState(block, false);
    const std::vector<uint8_t> saved = readFileBytes(path);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), textOf(block));

    core.getBankEditor().removeProgram(2);
    ASSERT_TRUE(core.loadProgramBank(String(path)).success);
    EXPECT_EQ(core.getProgramCount(), 3);

    const std::string text = textOf(block);
    core.getBankEditor().removeProgram(2);
    ASSERT_TRUE(core.loadProgramBankFromMemory(text.data(), static_cast<int>(text.size())).success);
    EXPECT_EQ(core.getProgramCount(), 3);
    // A null buffer of size 0 is a failure, not an empty bank.
    EXPECT_FALSE(core.loadProgramBankFromMemory(nullptr, 0).success);
}

TEST_F(StateTest, AFailedSaveKeepsTheOldFile)
{
    const std::string path = folder / "bank.json";
    writeFileBytes(path, "old");

    // The child may write files of a few bytes only; its writes fail as on a full disk.
    const auto saveWithSmallFilesOnly = [&] {
        // SIGXFSZ is ignored, so going past the 64-byte limit makes writes fail instead of killing
        // the child. The child exits 0 only if the save reports failure.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(core.saveProgramBank(String(path)).success ? 1 : 0);
    };
    EXPECT_EXIT(saveWithSmallFilesOnly(), ::testing::ExitedWithCode(0), "");

    // The parent still reads the old contents, so the failed save left the file alone.
    const std::vector<uint8_t> kept = readFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

TEST_F(StateTest, ASaveThroughALinkWritesTheFileItLeadsToAndKeepsItsMode)
{
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_directories(folder / "links");
    writeFileBytes(folder / "real/bank.json", "old");
    ASSERT_EQ(chmod((folder / "real/bank.json").c_str(), 0600), 0);
    // The link is relative to links/ and leads to a file with mode 0600. After the save the link
    // must still be a link, and the target must hold the new text with its mode still 0600.
    std::filesystem::create_symlink("../real/bank.json", folder / "links/bank.json");

    ASSERT_TRUE(core.saveProgramBank(String(folder / "links/bank.json")).success);

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "links/bank.json"));
    Block block(0);
    core.getState(block, false);
    const std::vector<uint8_t> saved = readFileBytes(folder / "real/bank.json");
    EXPECT_EQ(std::string(saved.begin(), saved.end()), textOf(block));
    struct stat status {};
    ASSERT_EQ(stat((folder / "real/bank.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(StateTest, AWriteProtectedBankFileIsRefusedWithAMessage)
{
    const std::string path = folder / "bank.json";
    writeFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The folder goes to an unprivileged user because a privileged process could write a 0444 file
    // anyway. The child exits 2 if it cannot switch user, and 0 only if the save fails with the
    // write-protected message.
    handOverToUnprivilegedUser(folder.path());

    const auto saveAsUser = [&] {
        if (! becomeUnprivilegedUser())
            _exit(2);
        const Result result = core.saveProgramBank(String(path));
        _exit(! result.success && result.message == String(AtomicFileWriter::writeProtectedMessage) ? 0 : 1);
    };
    EXPECT_EXIT(saveAsUser(), ::testing::ExitedWithCode(0), "");

    const std::vector<uint8_t> kept = readFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

// A response chosen from an old archive keeps its Latin-1 name: each stray byte below ends the
// text when it is taken for UTF-8, or turns into another character.
TEST_F(StateTest, PathsThatAreNotUtf8KeepTheirBytesInBankFilesAndTheState)
{
    const std::string bankFile = folder / "bank.json";
    // Each path holds bytes that are not valid UTF-8, and the last ends partway through a
    // multi-byte sequence. Each must come back byte for byte from the bank file, from setState and
    // from the in-memory load.
    for (const std::string path : {"/irs/R\xFC" "ckseite.wav", "/irs/Lo\xE9" "ad.wav", "/irs/Old\xFF.wav", "/irs/x\xE2\x82"})
    {
        core.setMetadata("Path", Variant(bytesOf(path)), false);
        Block block(0);
        core.getState(block, false);
        ASSERT_TRUE(core.saveProgramBank(String(bankFile)).success) << path;
        const std::vector<uint8_t> saved = readFileBytes(bankFile);
        EXPECT_EQ(std::string(saved.begin(), saved.end()), textOf(block)) << path;

        const std::function<Result()> readings[] = {
            [&] { return core.loadProgramBank(String(bankFile)); },
            [&] { return core.setState(block, false); },
            [&] { return core.loadProgramBankFromMemory(reinterpret_cast<const char*>(block.data), int(block.capacity)); },
        };
        for (const auto& read : readings)
        {
            // Path is overwritten before each reading, so the check below shows that the reading
            // itself restored it.
            core.setMetadata("Path", Variant("elsewhere"), false);
            const Result result = read();
            EXPECT_TRUE(result.success) << path << ": " << result.message.toStdString();
            EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path").getStringRef().toStdString(), path);
        }
    }
}
