#pragma once

/**
    Carries a file's extended attributes over to the file that replaces it: above all its access
    control list, which says beside the mode who else may read and write it, and whatever else
    the file system keeps with the file (the user's own attributes, security labels).

    The replacement holds exactly the old file's access list: none when the old file had none,
    even where the folder's default list gave the new file one.
*/
class ExtendedAttributes
{
public:
    ExtendedAttributes() = delete;

    /** Gives to (an open descriptor) every extended attribute of from. An attribute this user
        may not read or set, such as another program's security label, is left as the system
        made it; the access list never is. 0, or the error number of what could not be carried
        over. */
    static int copy (int from, int to);
};
