/*
 * Stores one parameter's points in a vector sized at construction, with pointCount marking how
 * many are in use; reset rewinds the count for reuse. addPoint keeps offsets non-decreasing and
 * folds a point at the last offset into that point.
 */
#include "platform/vst3/VST3ParameterQueue.h"

using namespace Steinberg;

VST3ParameterQueue::VST3ParameterQueue (int capacity)
    : points (static_cast<size_t> (capacity > 0 ? capacity : 1))
{
}

void VST3ParameterQueue::reset (Vst::ParamID id)
{
    parameterId = id;
    pointCount = 0;
}

tresult PLUGIN_API VST3ParameterQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= pointCount)
        return kInvalidArgument;
    sampleOffset = points[static_cast<size_t> (index)].offset;
    value = points[static_cast<size_t> (index)].value;
    return kResultOk;
}

tresult PLUGIN_API VST3ParameterQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    if (sampleOffset < 0)
        return kInvalidArgument;
    if (pointCount > 0)
    {
        Point& last = points[static_cast<size_t> (pointCount - 1)];
        // An offset earlier than the last point is refused, which keeps the points in order.
        if (sampleOffset < last.offset)
            return kInvalidArgument;
        if (sampleOffset == last.offset)
        {
            // Replaces the value and keeps the count, even in a full queue; with points at 0 and
            // 64, a new point at 64 overwrites the second value.
            last.value = value;
            index = pointCount - 1;
            return kResultOk;
        }
    }
    // Full: nothing is written and the caller gets kOutOfMemory.
    if (static_cast<size_t> (pointCount) == points.size())
        return kOutOfMemory;
    points[static_cast<size_t> (pointCount)] = { sampleOffset, value };
    index = pointCount++;
    return kResultOk;
}
