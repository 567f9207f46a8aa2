#include "platform/gui/DecodedBitmaps.h"

#include <cairo.h>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>

namespace VSTGUI
{
namespace
{
bool operator== (const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/** What tells one version of a file from another. */
struct FileVersion
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;

    bool operator== (const FileVersion& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified == other.modified
            && changed == other.changed;
    }
};

struct Picture
{
    FileVersion version;
    cairo_surface_t* pixels;
};

/** The kept pictures by path, each holding one reference to its pixels; exists while there are users. */
using Pictures = std::unordered_map<std::string, Picture>;

// None of these has a destructor to run at exit: an editor destroyed late in the process's exit still finds them.
static_assert (std::is_trivially_destructible_v<std::mutex>);
std::mutex storeLock;
int userCount = 0;
Pictures* kept = nullptr;

cairo_status_t readFromFile (void* file, unsigned char* data, unsigned int length)
{
    return std::fread (data, 1, length, static_cast<std::FILE*> (file)) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

/** Decodes the PNG the descriptor reads and closes it; null when it is not a readable, non-empty PNG. */
cairo_surface_t* decode (int descriptor)
{
    std::FILE* file = fdopen (descriptor, "rb");
    if (file == nullptr)
    {
        close (descriptor);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream (readFromFile, file);
    std::fclose (file);
    if (cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS
        || cairo_image_surface_get_width (surface) <= 0 || cairo_image_surface_get_height (surface) <= 0)
    {
        cairo_surface_destroy (surface);
        return nullptr;
    }
    return surface;
}

/** A new reference to the kept picture of that version of the file; null when none is kept. */
cairo_surface_t* keptPicture (const std::string& path, const FileVersion& version)
{
    std::lock_guard<std::mutex> guard (storeLock);
    if (kept == nullptr)
        return nullptr;
    const auto found = kept->find (path);
    return found != kept->end() && found->second.version == version ? cairo_surface_reference (found->second.pixels) : nullptr;
}

/** Keeps a picture just decoded, in place of an older version of its file, while there are users. */
void keep (const std::string& path, const FileVersion& version, cairo_surface_t* pixels) noexcept
{
    std::lock_guard<std::mutex> guard (storeLock);
    if (kept == nullptr)
        return;
    try
    {
        Picture& entry = (*kept)[path];
        if (entry.pixels != nullptr)
            cairo_surface_destroy (entry.pixels);
        entry = { version, cairo_surface_reference (pixels) };
    }
    catch (const std::bad_alloc&)
    {
        // Not kept: the caller has its picture, and the next load decodes the file again.
    }
}
}

DecodedBitmaps::User::User()
{
    std::lock_guard<std::mutex> guard (storeLock);
    if (userCount == 0)
        kept = new Pictures;
    ++userCount;
}

DecodedBitmaps::User::~User()
{
    std::lock_guard<std::mutex> guard (storeLock);
    if (--userCount > 0)
        return;
    for (auto& [path, picture] : *kept)
        cairo_surface_destroy (picture.pixels);
    delete kept;
    kept = nullptr;
}

cairo_surface_t* DecodedBitmaps::load (const std::string& path)
{
    // Not blocking: a FIFO in the resource folder must not hold up the host.
    const int descriptor = open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat file {};
    if (fstat (descriptor, &file) != 0 || ! S_ISREG (file.st_mode))
    {
        close (descriptor);
        return nullptr;
    }
    const FileVersion version { file.st_dev, file.st_ino, file.st_size, file.st_mtim, file.st_ctim };
    if (cairo_surface_t* shared = keptPicture (path, version))
    {
        close (descriptor);
        return shared;
    }
    cairo_surface_t* decoded = decode (descriptor);
    if (decoded != nullptr)
        keep (path, version, decoded);
    return decoded;
}

} // namespace VSTGUI
