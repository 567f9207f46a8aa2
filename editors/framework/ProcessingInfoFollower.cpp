/*
 * Compares each new set of processing values with the last set shown and calls one hook for each
 * value that changed, then keeps the new set.
 */
#include "editors/framework/ProcessingInfoFollower.h"

ProcessingInfoFollower::ProcessingInfoFollower (const AudioApplicationCore* core)
    : shown (core != nullptr ? core->getProcessingInfo() : ProcessingInfo { 44100.0f, 0, 0, 0, 10, 0 })
{
}

void ProcessingInfoFollower::follow (const ProcessingInfo& now)
{
    if (! (now.sampleRate == shown.sampleRate))
        onSampleRateChanged (now.sampleRate);
    if (now.blockSize != shown.blockSize)
        onBlockSizeChanged (now.blockSize);
    if (now.latency != shown.latency)
        onLatencyChanged (now.latency);
    if (now.tailLength != shown.tailLength)
        onTailChanged (now.tailLength);
    if (now.routingMode != shown.routingMode)
        onRoutingModeChanged (now.routingMode);
    if (now.processingState != shown.processingState)
        onProcessingStateChanged (now.processingState);
    // Updated only after every hook has run, so a hook that calls getShownRoutingMode still gets
    // the previous mode.
    shown = now;
}
