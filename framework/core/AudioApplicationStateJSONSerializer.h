#pragma once

#include "framework/core/AudioApplicationStateSerializer.h"

/**
    The state as JSON text (UTF-8, no terminating zero): the form hosts store in their
    projects and bank files hold.
*/
class AudioApplicationStateJSONSerializer : public AudioApplicationStateSerializer
{
public:
    explicit AudioApplicationStateJSONSerializer (const AudioApplicationDescriptor& applicationDescriptor);

    /** True when the first of the count bytes other than blank and tab opens an object or an
        array. */
    bool isValidData (const ByteBlock& block, int count) override;
    Result serializeBank (const ProgramBank& bank, ByteBlock& block) override;
    Result serializeProgram (const Program& program, ByteBlock& block) override;
    Result deserializeBank (ProgramBank& bank, const ByteBlock& block) override;
    Result deserializeProgram (Program& program, const ByteBlock& block) override;

    /** The test of isValidData over count bytes of block. */
    static bool startsLikeJSON (const ByteBlock& block, int64_t count);

private:
    static Result serialize (const JSON::Convertible& source, ByteBlock& block);
    Result deserialize (JSON::Convertible& target, const ByteBlock& block);
};
