#include "editors/product/ResponseFolder.h"

#include <cstring>

namespace
{
/** Whether a file of that name is a response: its extension (from the name's last dot on, as
    File::getFileExtension gives it) is ".wav", ".aif" or ".raw" in any case. The name's bytes
    are searched, not the path's code points: a folder may hold many thousands. */
bool isAudioFileName (const String& name)
{
    const char* bytes = name.toCString();
    const char* dot = std::strrchr (bytes, '.');
    if (dot == nullptr)
        return false;
    const String lowerCase = String::fromBytes (dot, bytes + std::strlen (bytes)).toLowerCase();
    const char* extension = lowerCase.toCString();
    return std::strcmp (extension, ".wav") == 0 || std::strcmp (extension, ".aif") == 0 || std::strcmp (extension, ".raw") == 0;
}
}

VeltoEditor::ResponseFolder::ResponseFolder (const File& folder)
    : snapshot (FolderSnapshot::read (folder))
{
    // The snapshot lists the folders first, so the rows come in the list's order as they are.
    for (const FolderSnapshot::Entry& entry : snapshot.getEntries())
    {
        // Hidden as File::isHidden says (the name starts with a dot), but for "..".
        const char* name = entry.name.toCString();
        const bool hidden = name[0] == '.' && std::strcmp (name, "..") != 0;
        if (entry.isFolder)
        {
            if (hidden)
                continue;
            rowTexts.push_back (entry.name.toStdString());
            rowKinds.push_back (folderRow);
        }
        else if (isAudioFileName (entry.name))
        {
            audioFiles.add (entry.file);
            if (hidden)
                continue;
            rowTexts.push_back (entry.name.toStdString());
            rowKinds.push_back (fileRow);
            fileRows.push_back (entry.file);
        }
    }
}

int VeltoEditor::ResponseFolder::rowOf (const File& file) const
{
    const size_t firstFileRow = rowTexts.size() - fileRows.size();
    for (size_t i = 0; i < fileRows.size(); ++i)
        if (fileRows[i] == file)
            return int (firstFileRow + i);
    return -1;
}
