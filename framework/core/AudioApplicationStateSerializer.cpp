#include "framework/core/AudioApplicationStateSerializer.h"

#include "foundation/files/FileInputStream.h"
#include "framework/programs/BankFile.h"

#include <cstring>

namespace
{
const char openingFailure[] = "Error opening the file.";
const char parsingFailure[] = "Error parsing the file.";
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

    HeapBlock<char> text (block.capacity + 1);
    if (block.capacity > 0)
        std::memcpy (text.data, block.data, static_cast<std::size_t> (block.capacity));

    const Result written = BankFile::writeText (File (path), String (text.data));
    return written.success ? Result (true, "") : written;
}

Result AudioApplicationStateSerializer::loadBankFromFile (ProgramBank& bank, const String& path)
{
    FileInputStream input (path);
    if (! input.isOpen())
        return Result (false, openingFailure);

    ByteBlock probe (formatProbeLength);
    int64_t probed = 0;
    while (probed < formatProbeLength)
    {
        const int64_t count = input.read (probe.data + probed, formatProbeLength - probed);
        if (count <= 0)
            break;
        probed += count;
    }
    if (! isValidData (probe, formatProbeLength))
        return Result (false, parsingFailure);

    const int64_t size = input.getTotalLength();
    if (size > BankFile::maximumSize)
        return Result (false, openingFailure);

    ByteBlock whole (size);
    int64_t done = 0;
    input.setPosition (0);
    while (done < size)
    {
        const int64_t count = input.read (whole.data + done, size - done);
        if (count <= 0)
            break;
        done += count;
    }
    // A file that shrank while read: only what was read counts.
    whole.resize (done);
    return deserializeBank (bank, whole);
}

Result AudioApplicationStateSerializer::loadBankFromMemory (ProgramBank& bank, const char* text, int length)
{
    ByteBlock block (length > 0 ? length : 0);
    if (length > 0 && text != nullptr)
        std::memcpy (block.data, text, static_cast<std::size_t> (length));
    return deserializeBank (bank, block);
}
