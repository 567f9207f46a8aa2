#include "framework/core/AudioApplicationStateSerializer.h"

#include "foundation/files/FileInputStream.h"
#include "framework/programs/BankFile.h"

#include <cstring>

namespace
{
const char openingFailure[] = "Error opening the file.";
const char parsingFailure[] = "Error parsing the file.";

/** Reads until count bytes are in or the file has no more: the count read. */
int64_t readUpTo (FileInputStream& input, unsigned char* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const int64_t read = input.read (buffer + done, count - done);
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}
}

AudioApplicationStateSerializer::AudioApplicationStateSerializer (const AudioApplicationDescriptor& applicationDescriptor)
    : descriptor (applicationDescriptor)
{
}

bool AudioApplicationStateSerializer::isValidData (const ByteBlock&, int)
{
    return true;
}

Result AudioApplicationStateSerializer::saveBankToFile (const ProgramBank& bank, const String& path)
{
    ByteBlock block (0);
    serializeBank (bank, block);

    // The block's own bytes: a file name that is not UTF-8 is written as the state keeps it.
    const Result written = BankFile::writeBytes (File (path), reinterpret_cast<const char*> (block.data), block.capacity);
    return written.success ? Result (true, "") : written;
}

Result AudioApplicationStateSerializer::loadBankFromFile (ProgramBank& bank, const String& path)
{
    FileInputStream input (path);
    if (! input.isOpen())
        return Result (false, openingFailure);

    ByteBlock probe (formatProbeLength);
    readUpTo (input, probe.data, formatProbeLength);
    if (! isValidData (probe, formatProbeLength))
        return Result (false, parsingFailure);

    const int64_t size = input.getTotalLength();
    if (size > BankFile::maximumSize)
        return Result (false, openingFailure);

    ByteBlock whole (size);
    input.setPosition (0);
    // A file that shrank while read: only what was read counts.
    whole.resize (readUpTo (input, whole.data, size));
    return deserializeBank (bank, whole);
}

Result AudioApplicationStateSerializer::loadBankFromMemory (ProgramBank& bank, const char* text, int length)
{
    ByteBlock block (length > 0 ? length : 0);
    if (length > 0 && text != nullptr)
        std::memcpy (block.data, text, static_cast<std::size_t> (length));
    return deserializeBank (bank, block);
}
