#pragma once

/**
    Counts how often the code under test looks at the file system: each stat, lstat and access
    call (a look at one entry) and each opendir (a listing of a folder). Only code linked into
    the test program is counted (the calls are wrapped at link time), not the C++ library's own.

        FileSystemLooks::reset();
        editor.scanFolder (0, folder, File());
        EXPECT_LE (FileSystemLooks::entries(), 1000);
*/
namespace FileSystemLooks
{
void reset();
long entries();
long listings();
} // namespace FileSystemLooks
