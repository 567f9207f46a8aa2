#pragma once

#include "platform/vst3/VST3HostObject.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

/** One parameter's points within a block, as a host hands them to a processor. The capacity is
    fixed at construction, so filling the queue on the audio thread allocates nothing.
*/
class VST3ParameterQueue : public VST3HostObject<Steinberg::Vst::IParamValueQueue>
{
public:
    explicit VST3ParameterQueue (int capacity);

    /** Empties the queue and gives it to another parameter. */
    void reset (Steinberg::Vst::ParamID id);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return pointCount; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    /** Points come in offset order; one at the offset of the last replaces it. */
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override;

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };

    std::vector<Point> points;
    Steinberg::int32 pointCount = 0;
    Steinberg::Vst::ParamID parameterId = 0;
};
