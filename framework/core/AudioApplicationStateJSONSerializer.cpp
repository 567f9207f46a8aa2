/*
 * Reads and writes program banks and single programs as JSON text through the JSON::Convertible
 * interface both types offer. Each of the four public calls forwards to one shared writer or one
 * shared reader. Reading first checks that the opening bytes look like an object or an array. It
 * then parses the whole block into a Variant tree and lets the target fill itself from that tree.
 */
#include "framework/core/AudioApplicationStateJSONSerializer.h"

#include "foundation/data/JSONTextOutput.h"

#include <cstring>

AudioApplicationStateJSONSerializer::AudioApplicationStateJSONSerializer (const AudioApplicationDescriptor& applicationDescriptor)
    : AudioApplicationStateSerializer (applicationDescriptor)
{
}

bool AudioApplicationStateJSONSerializer::startsLikeJSON (const ByteBlock& block, int64_t count)
{
    // Clamped to the block's capacity, so probing formatProbeLength bytes stays within a block
    // shorter than that.
    const int64_t length = count < block.capacity ? count : block.capacity;
    for (int64_t i = 0; i < length; ++i)
    {
        const unsigned char byte = block.data[i];
        // Only blanks and tabs are skipped: a leading newline, carriage return or byte order mark
        // makes the data count as not JSON.
        if (byte != ' ' && byte != '\t')
            return byte == '{' || byte == '[';
    }
    // Reached for an empty block or one holding only blanks and tabs.
    return false;
}

bool AudioApplicationStateJSONSerializer::isValidData (const ByteBlock& block, int count)
{
    return startsLikeJSON (block, count);
}

Result AudioApplicationStateJSONSerializer::serialize (const JSON::Convertible& source, ByteBlock& block)
{
    // Written as it goes: a tree of a large bank would take many times its text.
    JSONTextOutput text;
    source.writeJSON (text);
    text.moveTextInto (block);
    return Result::ok;
}

Result AudioApplicationStateJSONSerializer::deserialize (JSON::Convertible& target, const ByteBlock& block)
{
    if (! isValidData (block, formatProbeLength))
        return Result (false, "Unable to deserialize state");

    // The text's own bytes: paths in it name files whose names need not be UTF-8.
    const char* text = reinterpret_cast<const char*> (block.data);
    Variant tree;
    // The whole capacity is parsed, not only the probed bytes.
    const Result parsed = JSON::parse (String::fromBytes (text, text + block.capacity), tree);
    if (! parsed.success)
        return parsed;
    // A parse failure comes back as the parser's own Result, and the target is filled only once
    // the text has parsed.
    return target.fromJSON (tree);
}

Result AudioApplicationStateJSONSerializer::serializeBank (const ProgramBank& bank, ByteBlock& block)
{
    return serialize (bank, block);
}

Result AudioApplicationStateJSONSerializer::serializeProgram (const Program& program, ByteBlock& block)
{
    return serialize (program, block);
}

Result AudioApplicationStateJSONSerializer::deserializeBank (ProgramBank& bank, const ByteBlock& block)
{
    return deserialize (bank, block);
}

Result AudioApplicationStateJSONSerializer::deserializeProgram (Program& program, const ByteBlock& block)
{
    return deserialize (program, block);
}
