/*
 * Tests File::DirectoryIterator and File's two type-and-name comparators against real folders made
 * in a TemporaryFolder. The iterator tests show three things. Starting the iterator on a file, or
 * on a missing name inside a folder, lists that folder. "." and ".." come back as ordinary
 * entries. Names whose bytes are not UTF-8 round-trip unchanged. The comparator tests put Files
 * into an Array, sort it through sortedNames, and check that folders come before files, with names
 * ordered bytewise or ignoring case.
 */
#include "FilesSupport.h"

#include "containers/Array.h"
#include "foundation/files/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
    // Lets the tests pass the std::string results of folder / "..." straight into a File.
    File fileAt (const std::string& path)
    {
        return File (String (path.c_str()));
    }

    // Collects the full name of every listed entry. A multiset ignores the order the system lists
    // entries in, yet still shows an entry listed twice as two elements.
    std::multiset<std::string> listedNames (const File& start)
    {
        std::multiset<std::string> names;
        // hasNext() is checked before each next(), and the iterator starts from the given File
        // itself, not from a folder taken out of it.
        for (File::DirectoryIterator entries (start); entries.hasNext();)
            names.insert (entries.next().getFileName (true).toStdString());
        return names;
    }
}

TEST (FileDirectoryIterator, ListsEveryEntryWithDotAndDotDot)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "a.wav", "x");
    writeFileBytes (folder / ".hidden", "x");
    std::filesystem::create_directories (folder / "sub");

    // Hidden names and the two dot entries are all expected, so the iterator filters out nothing.
    const std::multiset<std::string> expected { ".", "..", ".hidden", "a.wav", "sub" };
    EXPECT_EQ (listedNames (fileAt (folder.path())), expected);
    // Starting at a file inside the folder lists the folder around it, giving the same set as the
    // folder itself.
    EXPECT_EQ (listedNames (fileAt (folder / "a.wav")), expected);
    // A name that does not exist yet behaves the same way: its parent folder is listed.
    EXPECT_EQ (listedNames (fileAt (folder / "missing.wav")), expected);
}

TEST (FileDirectoryIterator, EntriesArePathsBelowTheFolder)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "empty");

    // The folder is empty, so only the two dot entries can appear.
    File::DirectoryIterator entries (fileAt (folder / "empty"));
    int count = 0;

    while (entries.hasNext())
    {
        const File entry = entries.next();
        const std::string name = entry.getFileName (true).toStdString();
        EXPECT_TRUE (name == "." || name == "..");
        // The entry path is the start folder, a separator and the name, kept as written: the ".."
        // entry reads ".../empty/.." rather than being resolved.
        EXPECT_EQ (entry.getFullPathName().toStdString(), folder / "empty/" + name);
        EXPECT_TRUE (entry.isDirectory());
        // Names that start with a dot count as hidden, so both dot entries are hidden.
        EXPECT_TRUE (entry.isHidden());
        ++count;
    }

    EXPECT_EQ (count, 2);
    // Past the end, next() keeps returning a null File; the second call checks that it stays that
    // way.
    EXPECT_TRUE (entries.next().isNull());
    EXPECT_TRUE (entries.next().isNull());
}

TEST (FileDirectoryIterator, RootEntriesStartWithOneSeparator)
{
    // The root already ends in a separator, so this checks that entries read "/name" and not
    // "//name".
    File::DirectoryIterator entries (File (String ("/")));
    ASSERT_TRUE (entries.hasNext());

    while (entries.hasNext())
    {
        const std::string path = entries.next().getFullPathName().toStdString();
        EXPECT_EQ (path[0], '/');
        // Streaming the path names the offending entry when the check fails.
        EXPECT_NE (path[1], '/') << path;
    }
}

TEST (FileDirectoryIterator, FolderThatCannotBeOpenedListsNothing)
{
    TemporaryFolder folder;
    // A folder that cannot be opened gives an iterator with no entries, and next() then returns a
    // null File.
    File::DirectoryIterator missing (fileAt (folder / "no/such/folder"));
    EXPECT_FALSE (missing.hasNext());
    EXPECT_TRUE (missing.next().isNull());

    // The extra parentheses are needed: without them the line would declare a function named null
    // instead of an iterator.
    File::DirectoryIterator null ((File()));
    EXPECT_FALSE (null.hasNext());
}

TEST (FileDirectoryIterator, NamesKeepTheirBytes)
{
    TemporaryFolder folder;
    // The name holds a lone byte that is not valid UTF-8, so listing it checks that the raw bytes
    // survive.
    const std::string latin1Name = "caf\xE9.wav";
    writeFileBytes (folder / latin1Name, "x");

    for (File::DirectoryIterator entries (fileAt (folder.path())); entries.hasNext();)
    {
        const File entry = entries.next();
        // Only the byte-named file starts with 'c'. existsAsFile() on it shows that the path built
        // from the listed name still reaches the file on disk.
        if (entry.getFileName (true).startsWith ('c'))
        {
            EXPECT_TRUE (entry.existsAsFile());
        }
    }
}

TEST (FileDirectoryIterator, EntriesOfAFolderWhoseNameIsNotUtf8KeepTheirNames)
{
    TemporaryFolder folder;
    const std::string latin1Folder = folder / "caf\xE9";
    std::filesystem::create_directories (latin1Folder);
    writeFileBytes (latin1Folder + "/a.wav", "x");
    writeFileBytes (latin1Folder + "/b\xF0.wav", "x");

    // fromBytes keeps the folder path's raw bytes, so the non-UTF-8 byte is not altered on the way
    // into File.
    const File start (String::fromBytes (latin1Folder.data(), latin1Folder.data() + latin1Folder.size()));
    const std::multiset<std::string> expected { ".", "..", "a.wav", "b\xF0.wav" };
    EXPECT_EQ (listedNames (start), expected);

    // Every entry's parent must give back the exact byte path of the folder. This includes "." and
    // "..", whose parent is taken from the text.
    for (File::DirectoryIterator entries (start); entries.hasNext();)
        EXPECT_EQ (entries.next().getParentDirectory().getFullPathName().toStdString(), latin1Folder);
}

//==============================================================================
namespace
{
    // Builds Files from the paths, sorts them with the given comparator over indices 0 to count -
    // 1 inclusive, and returns their full names in the sorted order.
    std::vector<std::string> sortedNames (const std::vector<std::string>& paths, const AbstractComparator<File>& comparator)
    {
        Array<File> files;
        for (const auto& path : paths)
            files.add (fileAt (path));

        files.quickSort (comparator, 0, files.getCount() - 1, true);

        std::vector<std::string> names;
        for (int i = 0; i < files.getCount(); ++i)
            names.push_back (files[i].getFileName (true).toStdString());
        return names;
    }
}

// The folders and files are created so that each path's kind, folder or file, can be told apart
// when sorting.
TEST (FileComparators, FoldersFirstThenNames)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "b");
    std::filesystem::create_directories (folder / "A");
    std::filesystem::create_directories (folder / "a");
    std::filesystem::create_directories (folder / "B");
    writeFileBytes (folder / "a.wav", "x");
    writeFileBytes (folder / "Z.wav", "x");

    const auto& caseless = File::CaseInsensitiveTypeAndNameComparator::getInstance();
    const auto& bytewise = File::TypeAndNameComparator::getInstance();

    // Both comparators put the folders "A" and "b" ahead of the file "a.wav".
    EXPECT_EQ (sortedNames ({ folder / "b", folder / "a.wav", folder / "A" }, caseless),
               (std::vector<std::string> { "A", "b", "a.wav" }));
    EXPECT_EQ (sortedNames ({ folder / "b", folder / "a.wav", folder / "A" }, bytewise),
               (std::vector<std::string> { "A", "b", "a.wav" }));
    // Bytewise, uppercase ASCII letters have lower codes than lowercase ones. So "B" sorts before
    // "a", and "Z.wav" before "a.wav", within each kind.
    EXPECT_EQ (sortedNames ({ folder / "a", folder / "B", folder / "a.wav", folder / "Z.wav" }, bytewise),
               (std::vector<std::string> { "B", "a", "Z.wav", "a.wav" }));
    // Ignoring case, "a.wav" sorts before "Z.wav", because a comes before z.
    EXPECT_EQ (sortedNames ({ folder / "a.wav", folder / "Z.wav" }, caseless),
               (std::vector<std::string> { "a.wav", "Z.wav" }));
}

// '_' is 0x5F, between uppercase (0x41 to 0x5A) and lowercase (0x61 to 0x7A). Bytewise it lands
// after "C" and before "b". Ignoring case it sorts before both letters, as it does when letters
// are compared in lowercase.
TEST (FileComparators, UnderscoreSortsBetweenTheCases)
{
    TemporaryFolder folder;
    const std::vector<std::string> names { folder / "b", folder / "_x", folder / "C" };

    EXPECT_EQ (sortedNames (names, File::TypeAndNameComparator::getInstance()),
               (std::vector<std::string> { "C", "_x", "b" }));
    EXPECT_EQ (sortedNames (names, File::CaseInsensitiveTypeAndNameComparator::getInstance()),
               (std::vector<std::string> { "_x", "b", "C" }));
}

// Equality looks only at the kind and the name, not at the folder holding the entry.
TEST (FileComparators, EqualityLooksAtKindAndName)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "one");
    std::filesystem::create_directories (folder / "two");
    std::filesystem::create_directories (folder / "x");
    writeFileBytes (folder / "one/x.wav", "1");
    writeFileBytes (folder / "two/x.wav", "2");
    writeFileBytes (folder / "one/x", "file");
    writeFileBytes (folder / "one/X.WAV", "3");

    const auto& bytewise = File::TypeAndNameComparator::getInstance();
    const auto& caseless = File::CaseInsensitiveTypeAndNameComparator::getInstance();

    EXPECT_TRUE (bytewise.equals (fileAt (folder / "one/x.wav"), fileAt (folder / "two/x.wav")));
    // "one/x" is a file and "x" is a folder, so the same name is not enough for them to be equal.
    EXPECT_FALSE (bytewise.equals (fileAt (folder / "one/x"), fileAt (folder / "x")));
    EXPECT_FALSE (caseless.equals (fileAt (folder / "one/x"), fileAt (folder / "x")));
    EXPECT_FALSE (bytewise.equals (fileAt (folder / "one/X.WAV"), fileAt (folder / "two/x.wav")));
    EXPECT_TRUE (caseless.equals (fileAt (folder / "one/X.WAV"), fileAt (folder / "two/x.wav")));
    EXPECT_EQ (caseless.compare (fileAt (folder / "one/X.WAV"), fileAt (folder / "two/x.wav")), 0);
    // compare returns exactly -1 and 1 here, not just any negative or positive value: the folder
    // "x" sorts ahead of the file "one/x".
    EXPECT_EQ (bytewise.compare (fileAt (folder / "x"), fileAt (folder / "one/x")), -1);
    EXPECT_EQ (bytewise.compare (fileAt (folder / "one/x"), fileAt (folder / "x")), 1);
}
