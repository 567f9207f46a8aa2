#pragma once

#include "framework/core/AudioApplicationCore.h"

/**
    The six processing values an editor last showed (rate, block size, latency, tail, routing
    mode, processing state) and the hooks that hear, in that order, of each one that changed.
    An editor built before it knows a core starts from a rate of 44100, processing state 10 and
    0 for the others.
*/
class ProcessingInfoFollower
{
public:
    using ProcessingInfo = AudioApplicationCore::ProcessingInfo;

    virtual ~ProcessingInfoFollower() = default;

protected:
    /** Starts from the core's values, or from the initial ones without a core. */
    explicit ProcessingInfoFollower (const AudioApplicationCore* core);

    /** Runs the hook of every value that differs from the one shown (a NaN rate always
        differs), then shows the new values. */
    void follow (const ProcessingInfo& now);
    /** The routing mode shown last. */
    int getShownRoutingMode() const     { return shown.routingMode; }

    virtual void onSampleRateChanged (float) {}
    virtual void onBlockSizeChanged (int) {}
    virtual void onLatencyChanged (int) {}
    virtual void onTailChanged (int) {}
    virtual void onRoutingModeChanged (int) {}
    virtual void onProcessingStateChanged (int) {}

private:
    ProcessingInfo shown;
};
