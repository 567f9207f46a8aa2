/*
 * Maps the fifteen placeholder texts to indices and back, and turns each special-location index
 * into a File. System paths come from SystemPaths; fileOrNull makes empty answers null Files. The
 * module's file is resolved once and serves the executable, application and temp cases. An index
 * out of range gives a default File or an empty String.
 */
#include "foundation/files/File.h"

#include "foundation/files/SystemPaths.h"

#include <cstring>
#include <iterator>

namespace
{
    // The order fixes the indices used by getPlaceholder and getSpecialLocationType: "${home}" is
    // 0 and "${temp}" is 9.
    constexpr const char* placeholders[] =
    {
        "${home}",
        "${documents}",
        "${desktop}",
        "${music}",
        "${videos}",
        "${pictures}",
        "${user_application_data}",
        "${common_application_data}",
        "${programs}",
        "${temp}",
        "${current_executable_file}",
        "${current_application_file}",
        "${current_working_directory}",
        "${invoked_executable_file}",
        "${host_application_path}"
    };

    // Fifteen entries, the bound both lookups check.
    constexpr unsigned int numLocations = std::size (placeholders);

    /** A File of a path the system gave, or the null File when it gave none. */
    File fileOrNull (const String& path)
    {
        // An empty answer becomes File() instead of File (""), so callers can tell "no path" apart
        // with isNull.
        return path.isNullOrEmpty() ? File() : File (path);
    }

    /** The module's folder when it is the binary folder of a plug-in bundle, which sits two
        levels below the bundle folder. */
    constexpr const char* bundleBinaryFolder = "Contents/x86_64-linux";

    File bundleOf (const File& module)
    {
        const File folder = module.getParentDirectory();

        // Example: a module at /opt/fx/Echo.bundle/Contents/x86_64-linux/Echo.so has that folder
        // as its parent, so the result is /opt/fx/Echo.bundle; any other module is returned
        // unchanged.
        if (folder.getFullPathName().endsWith (bundleBinaryFolder))
            return folder.getParentDirectory().getParentDirectory();

        return module;
    }
}

//==============================================================================
String File::getPlaceholder (unsigned int type)
{
    // Index 15 or above gives a default-constructed String.
    return type < numLocations ? String (placeholders[type]) : String();
}

int File::getSpecialLocationType (const String& text)
{
    const char* bytes = text.toCString();

    // The match is exact and case-sensitive, so "${Temp}" gives -1, as does text whose toCString
    // gives null.
    for (unsigned int type = 0; bytes != nullptr && type < numLocations; ++type)
        if (std::strcmp (bytes, placeholders[type]) == 0)
            return static_cast<int> (type);

    return -1;
}

bool File::isPlaceholder (const String& text)
{
    return getSpecialLocationType (text) >= 0;
}

File File::getModuleFile()
{
    // Resolved once: a relative answer belongs to the working directory of the first request.
    static const File module = fileOrNull (SystemPaths::moduleFilePath());
    return module;
}

File File::getSpecialLocation (unsigned int type)
{
    switch (type)
    {
        // Only home and host_application_path pass through fileOrNull; the user folders go
        // straight into File.
        case home:                      return fileOrNull (SystemPaths::homeFolder());
        case documents:                 return File (SystemPaths::userFolder ("DOCUMENTS", "~/Documents"));
        case desktop:                   return File (SystemPaths::userFolder ("DESKTOP", "~/Desktop"));
        case music:                     return File (SystemPaths::userFolder ("MUSIC", "~/Music"));
        case videos:                    return File (SystemPaths::userFolder ("VIDEOS", "~/Videos"));
        case pictures:                  return File (SystemPaths::userFolder ("PICTURES", "~/Pictures"));
        case user_application_data:     return File (SystemPaths::baseFolder ("XDG_DATA_HOME", "~/.local/share"));
        // These two are fixed paths, never asked of the system.
        case common_application_data:   return File (String ("/usr/share"));
        case programs:                  return File (String ("/usr/bin"));

        case temp:
        {
            // The module's file name from getFileName (false) is appended to the cache base, so
            // each program gets its own folder there.
            const File folder (addTrailingSeparator (SystemPaths::baseFolder ("XDG_CACHE_HOME", "~/.cache"))
                               + getModuleFile().getFileName (false));
            // Runs on every request; createDirectory reports success when the folder already
            // exists and makes missing parents first.
            folder.createDirectory();
            return folder;
        }

        case current_executable_file:
        // Both names resolve to the same cached module file.
        case invoked_executable_file:   return getModuleFile();
        case current_application_file:  return bundleOf (getModuleFile());
        case current_working_directory: return getCurrentWorkingDirectory();
        case host_application_path:     return fileOrNull (SystemPaths::executablePath());
        // Any unknown index yields a default File.
        default:                        return {};
    }
}
