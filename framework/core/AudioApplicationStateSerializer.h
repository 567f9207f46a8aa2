#pragma once

#include "containers/HeapBlock.h"
#include "foundation/data/Result.h"
#include "framework/descriptor/AudioApplicationDescriptor.h"
#include "framework/programs/ProgramBank.h"

/**
    Turns a program bank or a single program into the bytes of a saved state or a bank file,
    and back. Subclasses choose the text format; the file and memory loaders are shared.

    Readers fill the bank or program they are given, so callers read into a copy and take it
    over only on success.
*/
class AudioApplicationStateSerializer
{
public:
    using ByteBlock = HeapBlock<unsigned char, StandardAllocator>;

    /** The descriptor must outlive the serializer. */
    explicit AudioApplicationStateSerializer (const AudioApplicationDescriptor& applicationDescriptor);
    AudioApplicationStateSerializer (const AudioApplicationStateSerializer&) = delete;
    AudioApplicationStateSerializer& operator= (const AudioApplicationStateSerializer&) = delete;
    virtual ~AudioApplicationStateSerializer() = default;

    /** Whether the first count bytes of block may hold this format. */
    virtual bool isValidData (const ByteBlock& block, int count);
    virtual Result serializeBank (const ProgramBank& bank, ByteBlock& block) = 0;
    virtual Result serializeProgram (const Program& program, ByteBlock& block) = 0;
    virtual Result deserializeBank (ProgramBank& bank, const ByteBlock& block) = 0;
    virtual Result deserializeProgram (Program& program, const ByteBlock& block) = 0;

    /** Replaces the file only once the whole text is written: a failed save keeps the old file. */
    virtual Result saveBankToFile (const ProgramBank& bank, const String& path);
    /** Reads only a regular file of a sane size. */
    virtual Result loadBankFromFile (ProgramBank& bank, const String& path);
    virtual Result loadBankFromMemory (ProgramBank& bank, const char* text, int length);

    const AudioApplicationDescriptor& getDescriptor() const { return descriptor; }

    /** Bytes looked at to tell a file's format. */
    static constexpr int formatProbeLength = 64;

private:
    const AudioApplicationDescriptor& descriptor;
};
