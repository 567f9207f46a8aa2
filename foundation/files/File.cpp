/*
 * Turns text into a File's absolute path and answers questions about that path's bytes.
 * Construction and assignment both run expandPlaceholder and then normalisePath. A relative text
 * is joined to the working directory by getChildFile, whose result goes through the same two steps
 * again; as the joined text is absolute, that second pass only strips trailing "/". The name,
 * extension and parent queries read the held path alone and never touch the disk.
 */
#include "foundation/files/File.h"

#include "foundation/files/SystemPaths.h"
#include "foundation/text/LoadOrder.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

const String File::separator VELTO_BUILT_AT_LOAD (LoadOrder::fileSeparator) ("/");
const File File::nullFile VELTO_BUILT_AT_LOAD (LoadOrder::nullFile);

//==============================================================================
File::File (const String& text)
    : path (normalisePath (expandPlaceholder (text)))
{
}

File& File::operator= (const String& text)
{
    path = normalisePath (expandPlaceholder (text));
    return *this;
}

//==============================================================================
String File::expandPlaceholder (const String& text)
{
    // Bytes, not Strings, are compared on this road of every File made: a folder of many
    // entries makes a File of each.
    if (text.isNull() || std::strncmp (text.toCString(), "${", 2) != 0)
        return text;

    // end is the first "}": in "${documents}/Marlo" it is 11, so the placeholder is the first 12
    // bytes and "/Marlo" is what follows it.
    const int64_t end = text.indexOf ('}', 0);
    if (end < 0)
        return text;

    // An unknown placeholder gives -1, which the cast turns into the largest unsigned value, above
    // 14, so it too ends as the null File and the empty text.
    const File location = getSpecialLocation (static_cast<unsigned int> (getSpecialLocationType (text.substring (0, end + 1))));
    if (location.isNull())
        return String::emptyString;

    return String::concatenate (location.path, text.substring (end + 1));
}

namespace
{
    /** text less its trailing "/", keeping the root "/". */
    String withoutTrailingSeparators (const String& text)
    {
        const int64_t size = text.getSizeInBytes (false);
        if (size <= 1 || text.toCString()[size - 1] != '/')
            return text;

        int64_t length = text.length();
        // "/a//" stops at length 2, giving "/a"; "///" stops at 1, giving the root.
        while (length > 1 && text.getCharAt (length - 1) == '/')
            --length;

        return length == text.length() ? text : text.substring (0, length);
    }

    /** "~", "~/..." and "~user/..." with the home folder put in. An unknown user keeps the text
        as it was; an unknown home of our own gives the empty path, which names nothing, rather
        than a folder named "~" below the working directory. */
    String withHomeFolder (const String& text)
    {
        const int64_t slash = text.indexOf ('/', 0);

        // Length 1 is "~" alone, and a slash at index 1 is "~/...": both use this user's home.
        if (text.length() == 1 || slash == 1)
        {
            const File home = File::getSpecialLocation (File::home);
            return home.isNull() ? String::emptyString : String::concatenate (home.getFullPathName(), text.substring (1));
        }

        // In "~bob/x" the slash is at 4, so the user name is "bob" and "x" is joined to that
        // user's home below.
        const String userName = slash < 0 ? text.substring (1) : text.substring (1, slash);
        const String userHome = SystemPaths::homeFolderOfUser (userName);

        if (userHome.isNullOrEmpty())
            return text;

        if (slash < 0)
            return userHome;

        return String::concatenate (File::addTrailingSeparator (userHome), text.substring (slash + 1));
    }
}

String File::normalisePath (const String& text)
{
    if (text.isNullOrEmpty())
        return String::emptyString;

    const char first = text.toCString()[0];
    if (first == '~')
        return withoutTrailingSeparators (withHomeFolder (text));

    if (first == '/')
        return withoutTrailingSeparators (text);

    const File workingDirectory = getCurrentWorkingDirectory();
    if (workingDirectory.isNull())
        return String::emptyString;

    return workingDirectory.getChildFile (text).path;
}

//==============================================================================
bool File::isAbsolutePath (const String& text)
{
    return text.startsWith ('/') || text.startsWith ('~');
}

String File::addTrailingSeparator (const String& text)
{
    return text.endsWith ('/') ? text : text + separator;
}

File File::getChildFile (const String& relative) const
{
    if (isAbsolutePath (relative))
        return File (relative);

    String directory = path;
    String rest = relative;

    // From "/a/b", "../c" cuts the directory at its last slash to "/a" and leaves "c", giving
    // "/a/c"; a third character other than "/" ends the loop.
    while (rest.startsWith ('.'))
    {
        const int32_t second = rest.getCharAt (1);

        if (second == '/')
        {
            rest = rest.substring (2);
        }
        else if (second == '.' && (rest.length() == 2 || rest.getCharAt (2) == '/'))
        {
            const int64_t lastSlash = directory.lastIndexOf ('/');
            if (lastSlash >= 0)
                directory = directory.substring (0, lastSlash);

            rest = rest.substring (3);
        }
        else
        {
            break;
        }
    }

    // From "/a", two "../" steps cut the directory to the empty text, and the added separator
    // turns it back into the root: "/x".
    return File (String::concatenate (addTrailingSeparator (directory), rest));
}

File File::getParentDirectory() const
{
    const int64_t lastSlash = path.lastIndexOf ('/');

    // "/a/b" gives "/a"; "/a" and "/" both have their only slash at 0 and give the root.
    if (lastSlash >= 1)
        return File (path.substring (0, lastSlash));

    if (lastSlash == 0)
        return File (separator);

    return *this;
}

String File::getFileName (bool withExtension) const
{
    if (path.isNull())
        return "<null>";

    const int64_t lastSlash = path.lastIndexOf ('/');

    if (! withExtension)
    {
        const int64_t lastDot = path.lastIndexOf ('.');
        // The dot must come after the name's first byte: "b.txt" gives "b", while ".profile" has
        // its dot right after the slash and is kept whole.
        if (lastDot > lastSlash + 1)
            return path.substring (lastSlash + 1, lastDot);
    }

    return path.substring (lastSlash + 1);
}

String File::getFileExtension (bool withDot) const
{
    const int64_t lastDot = path.lastIndexOf ('.');
    const int64_t lastSlash = path.lastIndexOf ('/');

    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension.
    if (lastSlash < lastDot)
        return path.substring (withDot ? lastDot : lastDot + 1);

    return String::emptyString;
}

bool File::isHidden() const
{
    return getFileName (true).startsWith ('.');
}

//==============================================================================
File File::getCurrentWorkingDirectory()
{
    std::vector<char> buffer (1024);

    while (getcwd (buffer.data(), buffer.size() - 1) == nullptr)
    {
        // Any error but a too-small buffer (a removed working directory, say) gives the null File.
        if (errno != ERANGE)
            return {};

        buffer.assign (buffer.size() < 4096 ? 4096 : buffer.size() + 1024, 0);
    }

    return File (SystemPaths::pathText (buffer.data()));
}
