#pragma once

#include "containers/AbstractComparator.h"
#include "containers/Singleton.h"
#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <dirent.h>

/**
    A place in the file system: one absolute path, held as a String.

    Text becomes a path in two steps. A special-location placeholder at the very start, such as
    "${documents}", is replaced by that location on the machine that runs the code, so a path
    stored in a bank names the same folder on another machine; then the text is made absolute:
    "~" and "~user" name home folders, a relative text is resolved against the working
    directory (only its leading "./" and "../" steps are resolved), and trailing "/" go.

        File bank ("${documents}/Marlo/Banks/Default.json");
        File folder = bank.getParentDirectory();
        String name = bank.getFileName (false);                 // "Default"

    The null File (no path at all) is what the default constructor makes and what answers
    "no file"; it equals nothing, not even another null File. The empty text gives the empty,
    non-null path, which names nothing on disk.

    Queries that touch the disk answer with a bool or a number; operations that change it
    return a Result. Nothing is cached between calls.
*/
class File
{
public:
    /** The special locations, numbered in the order of their placeholders ("${home}", ...). */
    enum SpecialLocationType : unsigned int
    {
        home,
        documents,
        desktop,
        music,
        videos,
        pictures,
        user_application_data,
        common_application_data,
        programs,
        temp,
        current_executable_file,
        current_application_file,
        current_working_directory,
        invoked_executable_file,
        host_application_path
    };

    //==============================================================================
    /** The null File. */
    File() noexcept = default;

    /** normalisePath (expandPlaceholder (text)); the text must not be null. */
    File (const String& text);

    File& operator= (const String& text);

    /** True only when both paths are non-null and have the same bytes. */
    bool operator== (const File& other) const noexcept      { return path == other.path; }
    bool operator!= (const File& other) const noexcept      { return ! operator== (other); }

    bool isNull() const noexcept                            { return path.isNull(); }
    const String& getFullPathName() const noexcept          { return path; }

    //==============================================================================
    /** The location of that index; the null File above 14. Asking for temp creates its folder. */
    static File getSpecialLocation (unsigned int type);

    /** The placeholder text of that index; the null String above 14. */
    static String getPlaceholder (unsigned int type);

    /** The index whose placeholder equals text byte for byte (case counts), or -1. */
    static int getSpecialLocationType (const String& text);
    static bool isPlaceholder (const String& text);

    /** The text with a leading placeholder replaced by its location's path; other text is
        returned as it is. An unknown placeholder (or a location that is not known here) gives
        the empty text, so that what follows it never turns into a path below the root. */
    static String expandPlaceholder (const String& text);

    /** The absolute form of text (see the class comment). */
    static String normalisePath (const String& text);

    /** The binary that holds this code (the plug-in, or the program it is linked into). */
    static File getModuleFile();

    /** The null File when the working directory cannot be read (it was removed, say). */
    static File getCurrentWorkingDirectory();

    static char getSeparatorChar() noexcept                 { return '/'; }
    static const String& getSeparatorString() noexcept      { return separator; }

    /** True when text begins with "/" or "~"; false for a null or empty text. */
    static bool isAbsolutePath (const String& text);

    static String addTrailingSeparator (const String& text);

    //==============================================================================
    /** relative below this folder. An absolute relative text stands for itself; otherwise its
        leading "./" and "../" steps are resolved first ("../" never climbs above the root). */
    File getChildFile (const String& relative) const;

    /** The folder that holds this path; the root is its own parent, and so is the empty path. */
    File getParentDirectory() const;

    /** The last path component, with or without the extension that starts at its last dot (a
        leading dot starts no extension here). "<null>" for the null File. */
    String getFileName (bool withExtension) const;

    /** The last component's text from its last dot on (with or without the dot); empty when it
        has no dot. Unlike getFileName, a leading dot counts: ".profile" is an extension here. */
    String getFileExtension (bool withDot) const;

    /** The file name begins with ".". */
    bool isHidden() const;

    //==============================================================================
    /** Something of any kind exists at the path. */
    bool exists() const;

    /** Something exists at the path and it is not a folder. */
    bool existsAsFile() const;

    bool isDirectory() const;

    /** The size on disk, 0 when it cannot be read. */
    int64_t getSize() const;

    /** Makes an empty file (mode 0644 less the umask), and its missing parent folders first.
        Succeeds with "File already exists" when something is already there. */
    Result create() const;

    /** Makes the folder and every missing parent (mode 0777 less the umask). Succeeds with
        "Directory already exists" when it is already there. */
    Result createDirectory() const;

    /** Removes the file or the empty folder; nothing there counts as success. No message. */
    Result deleteFile() const;

    /** Gives the file newName in its own folder; on success this File names the new path. A
        name that holds "/" or is "." or ".." is refused: names come from what users type, and
        such a name would move the file elsewhere. No message. */
    Result rename (const String& newName);

    /** One mkdir of path with the blanks at both of its ends removed. */
    static Result makeDirectory (const String& path);

    //==============================================================================
    /** Walks the entries of one folder (defined below, once File is complete). */
    class DirectoryIterator;

    /** Folders before files, then file names in byte order. */
    class TypeAndNameComparator : public AbstractComparator<File>, public Singleton<TypeAndNameComparator>
    {
    public:
        int compare (const File& a, const File& b) const override;
        bool equals (const File& a, const File& b) const override;
    };

    /** Folders before files, then file names lower-cased and compared in byte order. */
    class CaseInsensitiveTypeAndNameComparator : public AbstractComparator<File>,
                                                 public Singleton<CaseInsensitiveTypeAndNameComparator>
    {
    public:
        int compare (const File& a, const File& b) const override;
        bool equals (const File& a, const File& b) const override;
    };

    //==============================================================================
    /** "/" and the null File, shared and built at load (see LoadOrder.h). */
    static const String separator;
    static const File nullFile;

private:
    String path;
};

//==============================================================================
/**
    Walks the entries of one folder, in the order the system yields them: "." and "..",
    hidden entries, folders and files alike, nothing sorted or skipped.

        for (File::DirectoryIterator entries (folder); entries.hasNext();)
            names.add (entries.next().getFileName (true));

    A folder that cannot be opened lists nothing.
*/
class File::DirectoryIterator : private Uncopyable
{
public:
    /** Lists f when it is a folder, otherwise the folder that holds it. */
    explicit DirectoryIterator (const File& f);
    ~DirectoryIterator();

    bool hasNext() const noexcept                       { return hasNextEntry; }

    /** The next entry, or the null File when none is left. */
    File next();

private:
    void readEntry();

    File directory;
    DIR* handle = nullptr;
    bool hasNextEntry = false;
    String pending;
    String prefix;
};
