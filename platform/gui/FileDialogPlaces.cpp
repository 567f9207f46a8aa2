/*
 * Works out the offered places each time they are asked for. The last folder is one process-wide
 * string in a function-local static: any dialog's finish sets it, and every later dialog reads it.
 */
#include "platform/gui/FileDialogPlaces.h"

#include "foundation/files/SystemPaths.h"
#include "platform/gui/FolderListing.h"

namespace VSTGUI
{
namespace
{
std::string& lastFolder()
{
    static std::string folder;
    return folder;
}
}

std::vector<FileDialogPlaces::Place> FileDialogPlaces::current()
{
    const std::string home = SystemPaths::homeFolder().toStdString();
    std::string documents = SystemPaths::userFolder ("DOCUMENTS", "~/Documents").toStdString();
    // A documents path with a leading ~ is expanded against home, so "~/Documents" with home
    // "/home/a" becomes "/home/a/Documents".
    if (! documents.empty() && documents[0] == '~')
        documents = home + documents.substr (1);

    std::vector<Place> places;
    // The order is kept as Home, Documents, Last folder; any that is empty or not a folder now is
    // left out.
    for (const Place& place : { Place { "Home", home }, Place { "Documents", documents }, Place { "Last folder", lastFolder() } })
        if (! place.path.empty() && FolderListing::isFolder (place.path))
            places.push_back (place);
    return places;
}

void FileDialogPlaces::setLastFolder (const std::string& folder)
{
    lastFolder() = folder;
}

const std::string& FileDialogPlaces::getLastFolder()
{
    return lastFolder();
}

} // namespace VSTGUI
