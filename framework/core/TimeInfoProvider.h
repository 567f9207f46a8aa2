#pragma once

#include <cstdint>

/**
    Where the transport of the host comes from: position, tempo, time signature, loop and
    play state of the last block, for whatever in an application follows the host's time.
*/
class TimeInfoProvider
{
public:
    /** The host's transport; members the host does not give keep these defaults. */
    struct TimeInfo
    {
        int64_t samplePosition = 0;
        double systemTimeSeconds = 0.0;
        int64_t reserved = 0; // always 0
        double quarterNotePosition = 0.0;
        double barStartPosition = 0.0;
        /** 0: 24 fps, 1: 25, 2: 29, 3: 30, 5: 30 drop; 99 when the host gives none. */
        int frameRateCode = 99;
        bool playing = false;
        bool recording = false;
        double loopStart = 0.0;
        double loopEnd = 0.0;
        bool looping = false;
        double tempo = 0.0;
        int timeSignatureNumerator = 4;
        int timeSignatureDenominator = 4;
    };

    struct TempoInfo
    {
        double tempo = 0.0;
        int timeSignatureNumerator = 4;
        int timeSignatureDenominator = 4;
    };

    virtual ~TimeInfoProvider() = default;

    /** True when info holds the last block's transport. */
    virtual bool getTimeInfo (TimeInfo& info) = 0;
    virtual bool getTempoAndTimeSignature (TempoInfo& info) = 0;
};
