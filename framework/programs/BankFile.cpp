/*
 * Reads a whole file into a String and writes text or raw bytes back through AtomicFileWriter.
 * Both directions use the same maximumSize limit, so anything written can also be read.
 */
#include "framework/programs/BankFile.h"

#include "containers/HeapBlock.h"
#include "foundation/files/AtomicFileWriter.h"
#include "foundation/files/FileInputStream.h"

Result BankFile::readText(const File& file, String& text)
{
    FileInputStream input(file);
    if (! input.isOpen())
        return input.getStatus();

    const int64_t size = input.getTotalLength();
    if (size > maximumSize)
        return Result(false, tooLargeMessage);

    HeapBlock<char> bytes(size + 1);
    int64_t done = 0;
    // One read may return fewer bytes than asked, so reading repeats until size bytes have
    // arrived. A result of zero or less stops early, and the stream status below decides whether
    // that counts as a failure.
    while (done < size)
    {
        const int64_t count = input.read(bytes.data + done, size - done);
        if (count <= 0)
            break;
        done += count;
    }
    if (! input.getStatus().success)
        return input.getStatus();

    text = String::fromBytes(bytes.data, bytes.data + done);
    return Result::ok;
}

Result BankFile::writeText(const File& file, const String& text)
{
    return writeBytes(file, text.toCString(), text.getSizeInBytes(false));
}

Result BankFile::writeBytes(const File& file, const char* bytes, int64_t count)
{
    if (count > maximumSize)
        return Result(false, tooLargeMessage);
    return AtomicFileWriter::write(file, bytes, count);
}
