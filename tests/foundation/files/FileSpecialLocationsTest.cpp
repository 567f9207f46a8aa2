/*
 * Tests File's special locations and their "${...}" placeholders. It covers the order of the
 * location types and where each resolves with HOME set to a temporary folder. It also covers how
 * user folders are read from user-dirs.dirs and the XDG base variables, and the fallback when HOME
 * is not absolute. The bundle test copies this test program into a bundle folder layout and runs
 * one test in the copy, with a report path in the environment. It then reads back which
 * application file the copy found. Scoped helpers restore HOME, the working directory and
 * variables when each test ends.
 */
#include "FilesSupport.h"

#include "foundation/files/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared so posix_spawn can hand the current environment, report variable included, to the child
// program.
extern char** environ;

namespace
{
    std::string pathOf (const File& file)
    {
        return file.getFullPathName().toStdString();
    }

    std::string executablePath()
    {
        // On Linux, /proc/self/exe links to the running program's file.
        return std::filesystem::read_symlink ("/proc/self/exe").string();
    }
}

TEST (FileSpecialLocations, PlaceholdersInTheirOrder)
{
    const char* expected[] = { "${home}", "${documents}", "${desktop}", "${music}", "${videos}", "${pictures}",
                               "${user_application_data}", "${common_application_data}", "${programs}", "${temp}",
                               "${current_executable_file}", "${current_application_file}",
                               "${current_working_directory}", "${invoked_executable_file}", "${host_application_path}" };

    // Each placeholder's index is its location type, and the lookups must work in both directions.
    for (unsigned int type = 0; type < std::size (expected); ++type)
    {
        EXPECT_EQ (File::getPlaceholder (type), expected[type]);
        EXPECT_EQ (File::getSpecialLocationType (expected[type]), static_cast<int> (type));
        EXPECT_TRUE (File::isPlaceholder (expected[type]));
    }

    // 15 is one past the last type, so it has no placeholder and no location. -1 cast to unsigned
    // becomes the largest value and must also give a null File.
    EXPECT_TRUE (File::getPlaceholder (15).isNull());
    EXPECT_EQ (File::getSpecialLocationType ("${HOME}"), -1);
    // Only the exact placeholder text matches: a different case or a trailing "/" is not
    // recognised.
    EXPECT_EQ (File::getSpecialLocationType ("${home}/"), -1);
    EXPECT_FALSE (File::isPlaceholder ("home"));
    EXPECT_TRUE (File::getSpecialLocation (15).isNull());
    EXPECT_TRUE (File::getSpecialLocation (static_cast<unsigned int> (-1)).isNull());
}

TEST (FileSpecialLocations, EveryLocationWithHomeInATemporaryFolder)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    std::filesystem::create_directories (home);
    ScopedHome scopedHome (home);
    ScopedWorkingDirectory scopedWork (folder.path());

    const std::string module = executablePath();
    const std::string moduleName = std::filesystem::path (module).filename().string();

    // temp is a folder named after the program under ~/.cache, and it exists after the lookup, as
    // checked below. Four of the types resolve to the running program itself.
    const std::string expected[] = {
        home,
        home + "/Documents",
        home + "/Desktop",
        home + "/Music",
        home + "/Videos",
        home + "/Pictures",
        home + "/.local/share",
        "/usr/share",
        "/usr/bin",
        home + "/.cache/" + moduleName,
        module,
        module,
        folder.path(),
        module,
        module,
    };

    for (unsigned int type = 0; type < std::size (expected); ++type)
    {
        EXPECT_EQ (pathOf (File::getSpecialLocation (type)), expected[type]) << type;
        // A File built from the placeholder text must give the same path as the direct lookup.
        EXPECT_EQ (pathOf (File (File::getPlaceholder (type))), expected[type]) << type;
    }

    EXPECT_TRUE (std::filesystem::is_directory (home + "/.cache/" + moduleName));
    EXPECT_EQ (pathOf (File::getModuleFile()), module);
}

TEST (FileSpecialLocations, UserFoldersFollowUserDirs)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    std::filesystem::create_directories (home + "/.config");
    ScopedHome scopedHome (home);

    // Leading spaces on a line are allowed and "$HOME" is expanded. The relative value is ignored,
    // so pictures falls back to home/Pictures. Of the two desktop lines the last one wins, and \"
    // inside the quotes becomes a quote.
    writeFileBytes (home + "/.config/user-dirs.dirs",
                    "# written by xdg-user-dirs-update\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                    "  XDG_MUSIC_DIR=\"/srv/music\"\n"
                    "XDG_PICTURES_DIR=\"relative/pictures\"\n"
                    "XDG_VIDEOS_DIR=\"$HOME\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Old Desk\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Schreib\\\"tisch\"\n");

    EXPECT_EQ (pathOf (File::getSpecialLocation (File::documents)), home + "/Dokumente");
    // A placeholder followed by more path uses the same user folder.
    EXPECT_EQ (pathOf (File (String ("${documents}/Banks/x.json"))), home + "/Dokumente/Banks/x.json");
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::music)), "/srv/music");
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::pictures)), home + "/Pictures");
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::videos)), home);
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::desktop)), home + "/Schreib\"tisch");

    const std::string config = folder / "config";
    std::filesystem::create_directories (config);
    writeFileBytes (config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    // XDG_CONFIG_HOME changes where user-dirs.dirs is read from.
    ScopedVariable configHome ("XDG_CONFIG_HOME", config.c_str());
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::documents)), home + "/Elsewhere");
}

TEST (FileSpecialLocations, UserFoldersKeepTheirBytes)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    std::filesystem::create_directories (home + "/.config");
    ScopedHome scopedHome (home);

    // The folder values hold bytes that are not UTF-8; they must come back unchanged.
    writeFileBytes (home + "/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/M\xFCsik\"\n"
                                                      "XDG_VIDEOS_DIR=\"/srv/Vid\xE9os\"\n");

    EXPECT_EQ (pathOf (File::getSpecialLocation (File::music)), home + "/M\xFCsik");
    EXPECT_EQ (pathOf (File::getSpecialLocation (File::videos)), "/srv/Vid\xE9os");
}

TEST (FileSpecialLocations, XdgBaseFoldersWhenAbsolute)
{
    TemporaryFolder folder;
    ScopedHome scopedHome (folder / "home");

    {
        ScopedVariable data ("XDG_DATA_HOME", (folder / "data").c_str());
        ScopedVariable cache ("XDG_CACHE_HOME", (folder / "cache").c_str());
        EXPECT_EQ (pathOf (File::getSpecialLocation (File::user_application_data)), folder / "data");
        // rfind with a start position of 0 is a starts-with test: temp must lie under
        // XDG_CACHE_HOME.
        EXPECT_EQ (pathOf (File::getSpecialLocation (File::temp)).rfind (folder / "cache/", 0), 0u);
    }
    {
        // A relative XDG_DATA_HOME is ignored and the home-based default is used.
        ScopedVariable data ("XDG_DATA_HOME", "relative");
        EXPECT_EQ (pathOf (File::getSpecialLocation (File::user_application_data)), folder / "home/.local/share");
    }
}

TEST (FileSpecialLocations, HomeThatIsNotAbsoluteComesFromThePasswordEntry)
{
    for (const char* value : { "~", "${home}", "relative", "" })
    {
        ScopedVariable home ("HOME", value);
        // A user without a password entry has no home at all: "~" then names nothing.
        const String path = File::getSpecialLocation (File::home).getFullPathName();
        // The result is either null or absolute, never the raw value of HOME.
        EXPECT_TRUE (path.isNull() || path.startsWith ('/')) << value;
        // "~/x" follows the same home, so it gives an empty path when there is no home.
        EXPECT_EQ (File (String ("~/x")).getFullPathName().toStdString(), path.isNull() ? "" : path.toStdString() + "/x") << value;
    }
}

// Run in a copy of this program placed inside a bundle; in the plain run it checks the module.
TEST (FileSpecialLocations, ApplicationFileIsTheBundleAroundTheModule)
{
    const File module = File::getModuleFile();
    const File application = File::getSpecialLocation (File::current_application_file);

    // In the spawned copy the variable is set, and the test writes the path it found for the
    // parent to check.
    if (const char* report = std::getenv ("VELTO_LOCATION_REPORT"))
        writeFileBytes (report, pathOf (application));
    else
        EXPECT_EQ (application, module);
}

TEST (FileSpecialLocations, ModuleInsideABundle)
{
    TemporaryFolder folder;
    // The copy sits two levels below the bundle folder, which is the application file the child
    // should report.
    const std::string binaryFolder = folder / "Velto.vst3/Contents/x86_64-linux";
    std::filesystem::create_directories (binaryFolder);
    const std::string program = binaryFolder + "/Velto";
    std::filesystem::copy_file (executablePath(), program);
    // The owner execute bit is added so that the copy can be started.
    std::filesystem::permissions (program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

    const std::string report = folder / "report";
    ScopedVariable reportVariable ("VELTO_LOCATION_REPORT", report.c_str());

    // The child runs only the reporting test, so it cannot spawn copies of itself.
    std::string filter = "--gtest_filter=FileSpecialLocations.ApplicationFileIsTheBundleAroundTheModule";
    char* arguments[] = { const_cast<char*> (program.c_str()), filter.data(), nullptr };

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    // The child's standard output goes to /dev/null, so its output does not mix with this run's.
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    const int spawned = posix_spawn (&child, program.c_str(), &quiet, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy (&quiet);
    ASSERT_EQ (spawned, 0);
    int status = 0;
    waitpid (child, &status, 0);
    // A normal exit with status 0 means the child's test passed and the report was written.
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    const auto bytes = readFileBytes (report);
    // The report must name the bundle folder, not the binary inside it.
    EXPECT_EQ (std::string (bytes.begin(), bytes.end()), folder / "Velto.vst3");
}
