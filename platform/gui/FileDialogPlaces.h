#pragma once

#include <string>
#include <vector>

namespace VSTGUI
{
/**
    The places the kit's file dialog offers beside its list: the home folder, the user's
    documents folder (as the desktop names it in user-dirs.dirs) and the last folder a file was
    chosen in, by any dialog of the process. Only places that are folders now are offered.
*/
class FileDialogPlaces
{
public:
    struct Place
    {
        std::string label;
        std::string path;
    };

    static std::vector<Place> current();
    static void setLastFolder (const std::string& folder);
    static const std::string& getLastFolder();
};

} // namespace VSTGUI
