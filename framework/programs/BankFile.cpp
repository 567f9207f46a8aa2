#include "framework/programs/BankFile.h"

#include "containers/HeapBlock.h"
#include "foundation/files/FileInputStream.h"
#include "foundation/files/FileOutputStream.h"

Result BankFile::readText(const File& file, String& text)
{
    FileInputStream input(file);
    if (! input.isOpen())
        return input.getStatus();

    const int64_t size = input.getTotalLength();
    if (size > maximumSize)
        return Result(false, "Bank file is too large.");

    HeapBlock<char> bytes(size + 1);
    int64_t done = 0;
    while (done < size)
    {
        const int64_t count = input.read(bytes.data + done, size - done);
        if (count <= 0)
            break;
        done += count;
    }
    if (! input.getStatus().success)
        return input.getStatus();

    bytes.data[done] = 0;
    text = String(bytes.data);
    return Result::ok;
}

Result BankFile::writeText(const File& file, const String& text)
{
    File saving = file.getParentDirectory().getChildFile("." + file.getFileName(true) + ".saving");
    saving.deleteFile(); // what an interrupted save left behind

    FileOutputStream output(saving, 16384);
    // The bytes as they are: the stream's text writers would turn line feeds into CR LF.
    const bool written = output.isOpen() && output.write(text.toCString(), text.getSizeInBytes(false));
    const bool closed = output.close();

    if (! written || ! closed)
    {
        const Result failure = output.getStatus().success ? Result(false, "Bank file could not be written.") : output.getStatus();
        saving.deleteFile();
        return failure;
    }

    if (! saving.rename(file.getFileName(true)).success)
    {
        saving.deleteFile();
        return Result(false, "Bank file could not be replaced.");
    }
    return Result::ok;
}
