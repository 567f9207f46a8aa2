/*
 * Tests how File turns text into full paths. Relative texts are joined to the working directory,
 * and "~" and "${...}" placeholders at the start are expanded. Leading "./" and ".." steps are
 * resolved while those inside the text stay, and trailing separators are dropped. PathScene points
 * HOME and the working directory at folders inside a TemporaryFolder for the length of a test.
 * Other tests check parents, names, extensions, the hidden flag, equality and the separator
 * helpers, including names whose bytes are not UTF-8. Working directories deeper than one system
 * path, or already deleted, are covered too.
 */
#include "FilesSupport.h"

#include "foundation/files/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A home folder /tmp/.../u with a working directory /tmp/.../w/x below the same folder. */
    struct PathScene
    {
        // The working directory is created inside the initialiser, through the comma expression,
        // because ScopedWorkingDirectory is constructed before the constructor body runs.
        PathScene()
            : home (folder / "u"), work (folder / "w/x"),
              scopedHome (home), scopedWork ((std::filesystem::create_directories (work), work))
        {
            std::filesystem::create_directories (home);
        }

        // Members are initialised in declaration order. folder must come first, because home and
        // work are built from it, and the two scoped members must come after those strings.
        TemporaryFolder folder;
        std::string home, work;
        ScopedHome scopedHome;
        ScopedWorkingDirectory scopedWork;
    };

    // The full path a File built from the text ends up with; this is the value the path tests
    // check.
    String pathOf (const char* text)
    {
        return File (String (text)).getFullPathName();
    }
}

TEST (FilePath, TextsBecomeAbsolutePaths)
{
    PathScene scene;
    const std::string root = scene.folder.path();
    const std::string w = root + "/w";
    const std::string x = w + "/x";

    struct Case { const char* text; std::string expected; };

    for (const auto& c : {
             // "../a" climbs from x to w. "${nothing}" and the case-different "${HOME}" are
             // unknown and give empty paths. "x${home}" and "${home" are not placeholders and stay
             // literal. An unknown user's "~nosuchuserhere/x/" is left as given except for its
             // trailing separator.
             Case { "a",                 x + "/a" },
             Case { "./a",               x + "/a" },
             Case { "../a",              w + "/a" },
             Case { "a/../b",            x + "/a/../b" },
             Case { "a/./b",             x + "/a/./b" },
             Case { ".",                 x + "/." },
             Case { "..",                w },
             Case { ".hidden",           x + "/.hidden" },
             Case { "..x",               x + "/..x" },
             Case { "./../a",            w + "/a" },
             Case { "~",                 scene.home },
             Case { "~/",                scene.home },
             Case { "~/a/",              scene.home + "/a" },
             Case { "~/Music",           scene.home + "/Music" },
             Case { "/a/./b/",           "/a/./b" },
             Case { "/a/..",             "/a/.." },
             Case { "//",                "/" },
             Case { "/",                 "/" },
             Case { "/a//",              "/a" },
             Case { "${home}",           scene.home },
             Case { "${documents}/x.json", scene.home + "/Documents/x.json" },
             Case { "${documents}x",     scene.home + "/Documentsx" },
             Case { "x${home}",          x + "/x${home}" },
             Case { "${home",            x + "/${home" },
             Case { "${nothing}",        "" },
             Case { "${nothing}/a.wav",  "" },
             Case { "${HOME}",           "" },
             Case { "",                  "" },
             Case { "~nosuchuserhere/x/", "~nosuchuserhere/x" },
         })
    {
        const String path = pathOf (c.text);
        // Even a text that cannot be resolved gives an empty String, never a null one.
        EXPECT_FALSE (path.isNull()) << c.text;
        EXPECT_EQ (path.toStdString(), c.expected) << c.text;
    }
}

TEST (FilePath, HomeFoldersOfNamedUsers)
{
    // "~name" uses that user's home; root's home is expected to be /root.
    EXPECT_EQ (File::normalisePath ("~root/x"), "/root/x");
    EXPECT_EQ (File::normalisePath ("~root"), "/root");
}

TEST (FilePath, ClimbingStopsAtTheRoot)
{
    ScopedWorkingDirectory atRoot ("/");
    // ".." at the root stays at the root, so the extra steps are dropped: "../../../a" from / is
    // /a.
    EXPECT_EQ (pathOf ("../../../a"), "/a");
    EXPECT_EQ (File (String ("/")).getChildFile ("../x").getFullPathName(), "/x");
    // From "/a", the first ".." reaches "/" and the second stays there, giving /x.
    EXPECT_EQ (File (String ("/a")).getChildFile ("../../x").getFullPathName(), "/x");
}

TEST (FilePath, ChildFiles)
{
    PathScene scene;
    const File dir (String ("/d/e"));

    struct Case { const char* relative; std::string expected; };

    // In getChildFile, an absolute text or "~" replaces the folder and "../f" climbs one level.
    // Placeholders are not expanded here, so "${home}" is a plain name.
    for (const auto& c : { Case { "f",        "/d/e/f" },
                           Case { "",         "/d/e" },
                           Case { "/etc",     "/etc" },
                           Case { "~",        scene.home },
                           Case { "../f",     "/d/f" },
                           Case { "./f/",     "/d/e/f" },
                           Case { ".",        "/d/e/." },
                           Case { "${home}",  "/d/e/${home}" } })
        EXPECT_EQ (dir.getChildFile (c.relative).getFullPathName().toStdString(), c.expected) << c.relative;
}

TEST (FilePath, ParentsNamesAndExtensions)
{
    struct Case { const char* path; const char* parent; const char* name; const char* stem; const char* extension; const char* bareExtension; bool hidden; };

    for (const auto& c : {
             // The extension runs from the last dot of the name, so "b.tar.gz" gives ".gz".
             // ".profile" is its own stem and extension and is hidden. "b." has the extension "."
             // and an empty bare extension. A dot in a folder name, as in "/a.b/c", does not
             // count, and ".." is hidden with stem ".".
             Case { "/a/b.txt",     "/a",   "b.txt",    "b",        ".txt",      "txt",      false },
             Case { "/a/b.tar.gz",  "/a",   "b.tar.gz", "b.tar",    ".gz",       "gz",       false },
             Case { "/a/.profile",  "/a",   ".profile", ".profile", ".profile",  "profile",  true },
             Case { "/a.b/c",       "/a.b", "c",        "c",        "",          "",         false },
             Case { "/a/b.",        "/a",   "b.",       "b",        ".",         "",         false },
             Case { "/a",           "/",    "a",        "a",        "",          "",         false },
             Case { "/",            "/",    "",         "",         "",          "",         false },
             Case { "",             "",     "",         "",         "",          "",         false },
             Case { "/x/..",        "/x",   "..",       ".",        ".",         "",         true },
         })
    {
        const File file (String (c.path));
        EXPECT_EQ (file.getParentDirectory().getFullPathName(), c.parent) << c.path;
        EXPECT_EQ (file.getFileName (true), c.name) << c.path;
        EXPECT_EQ (file.getFileName (false), c.stem) << c.path;
        EXPECT_EQ (file.getFileExtension (true), c.extension) << c.path;
        EXPECT_EQ (file.getFileExtension (false), c.bareExtension) << c.path;
        // The bare extension is empty, never null, even when the name has no dot.
        EXPECT_FALSE (file.getFileExtension (false).isNull()) << c.path;
        EXPECT_EQ (file.isHidden(), c.hidden) << c.path;
    }
}

TEST (FilePath, BytesThatAreNotUtf8EndTheirCharacterBeforeASeparatorOrADot)
{
    struct Case { std::string path, parent, name, stem, extension; };

    for (const auto& c : {
             // Stray bytes are kept. A byte sequence cut short before its character is complete,
             // such as "\xE2\x82", must not swallow the '/' or '.' after it.
             Case { "/a/caf\xE9/x.wav",   "/a/caf\xE9",   "x.wav",        "x",        ".wav" },
             Case { "/a/b\xF0.txt",       "/a",           "b\xF0.txt",    "b\xF0",    ".txt" },
             Case { "/a/\xE2\x82/x",      "/a/\xE2\x82",  "x",            "x",        "" },
             Case { "/a/\xFC/b\xC3.c",    "/a/\xFC",      "b\xC3.c",      "b\xC3",    ".c" },
             Case { "/\xC3",              "/",            "\xC3",         "\xC3",     "" },
         })
    {
        const File file (String::fromBytes (c.path.data(), c.path.data() + c.path.size()));
        // The full path gives back exactly the bytes it was built from.
        EXPECT_EQ (file.getFullPathName().toStdString(), c.path);
        EXPECT_EQ (file.getParentDirectory().getFullPathName().toStdString(), c.parent) << c.path;
        EXPECT_EQ (file.getFileName (true).toStdString(), c.name) << c.path;
        EXPECT_EQ (file.getFileName (false).toStdString(), c.stem) << c.path;
        EXPECT_EQ (file.getFileExtension (true).toStdString(), c.extension) << c.path;
    }
}

TEST (FilePath, NullAndEmptyFiles)
{
    const File null;
    EXPECT_TRUE (null.isNull());
    EXPECT_EQ (null.getFileName (true), "<null>");
    EXPECT_FALSE (null.isHidden());
    EXPECT_TRUE (File::nullFile.isNull());

    const File empty (String (""));
    // An empty text gives a File that is not null, with an empty path, unlike a
    // default-constructed File.
    EXPECT_FALSE (empty.isNull());
    EXPECT_TRUE (empty.getFullPathName().isEmpty());
    EXPECT_EQ (empty.getFileName (true), "");
}

TEST (FilePath, EqualityNeedsTwoPaths)
{
    // Two null Files never compare equal, and != is the exact opposite of ==. A trailing separator
    // makes no difference.
    EXPECT_FALSE (File() == File());
    EXPECT_TRUE (File() != File());
    EXPECT_TRUE (File (String ("/a")) == File (String ("/a/")));
    EXPECT_FALSE (File (String ("/a")) != File (String ("/a/")));
    EXPECT_TRUE (File (String ("/a")) != File (String ("/b")));
    EXPECT_TRUE (File (String ("/a")) != File());

    File assigned;
    // Assigning a String drops its trailing separator, just as the constructor does.
    assigned = String ("/q/");
    EXPECT_EQ (assigned.getFullPathName(), "/q");
    const File copy (assigned);
    // A copy shares the path buffer of the File it was copied from.
    EXPECT_TRUE (copy.getFullPathName().sharesBufferWith (assigned.getFullPathName()));
}

TEST (FilePath, SeparatorAndAbsoluteTexts)
{
    EXPECT_EQ (File::separator, "/");
    EXPECT_EQ (File::separator.length(), 1);
    EXPECT_EQ (File::getSeparatorChar(), '/');
    // getSeparatorString hands out the shared separator string itself.
    EXPECT_TRUE (File::getSeparatorString().sharesBufferWith (File::separator));

    EXPECT_TRUE (File::isAbsolutePath ("/x"));
    // "~x" counts as absolute because it names a user's home.
    EXPECT_TRUE (File::isAbsolutePath ("~x"));
    EXPECT_FALSE (File::isAbsolutePath ("x/"));
    EXPECT_FALSE (File::isAbsolutePath (""));
    EXPECT_FALSE (File::isAbsolutePath (String()));

    EXPECT_EQ (File::addTrailingSeparator ("/a"), "/a/");
    EXPECT_EQ (File::addTrailingSeparator ("/a/"), "/a/");
}

TEST (FilePath, WorkingDirectoryOfAnyLength)
{
    TemporaryFolder folder;
    // The chain below is built in the temporary folder, reached through relative names.
    ScopedWorkingDirectory inside (folder.path());

    // Deeper than one system path may be, so the folders are made one step at a time.
    const std::string name (200, 'd');
    std::string deep = folder.path();
    int depth = 0;

    // Each mkdir and chdir gets only the 200-byte name, relative to the current folder, so no call
    // is handed the whole path.
    for (; deep.size() < 5200; ++depth)
    {
        ASSERT_EQ (mkdir (name.c_str(), 0700), 0);
        ASSERT_EQ (chdir (name.c_str()), 0);
        deep += "/" + name;

        if (deep.size() > 1100 && deep.size() < 1300)
        {
            // This checks one intermediate length, as well as the full depth checked after the
            // loop.
            EXPECT_EQ (File::getCurrentWorkingDirectory().getFullPathName().toStdString(), deep);
        }
    }

    EXPECT_EQ (File::getCurrentWorkingDirectory().getFullPathName().toStdString(), deep);
    EXPECT_EQ (File::getSpecialLocation (File::current_working_directory).getFullPathName().toStdString(), deep);

    // Climbs back out one level at a time, again using only the short relative name.
    for (; depth > 0; --depth)
    {
        ASSERT_EQ (chdir (".."), 0);
        rmdir (name.c_str());
    }
}

TEST (FilePath, RemovedWorkingDirectoryLeavesRelativeTextsNowhere)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "gone");
    ScopedWorkingDirectory inside (folder / "gone");
    // Removing the folder leaves the process inside a deleted working directory, and
    // getCurrentWorkingDirectory then returns a null File.
    std::filesystem::remove (folder / "gone");

    EXPECT_TRUE (File::getCurrentWorkingDirectory().isNull());
    // Relative texts then resolve to an empty path, while absolute ones are not affected.
    EXPECT_EQ (pathOf ("a.wav"), "");
    EXPECT_EQ (pathOf ("/abs"), "/abs");
}

TEST (FilePath, WorkingDirectoryKeepsItsBytes)
{
    TemporaryFolder folder;
    const std::string latin1 = folder / "caf\xE9";
    std::filesystem::create_directories (latin1);
    writeFileBytes (latin1 + "/x.wav", "x");
    ScopedWorkingDirectory inside (latin1);

    EXPECT_EQ (File::getCurrentWorkingDirectory().getFullPathName().toStdString(), latin1);
    // A relative name resolves against the byte-exact working directory and finds the file.
    EXPECT_TRUE (File (String ("x.wav")).existsAsFile());
}
