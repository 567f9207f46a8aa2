#pragma once

#include "framework/parameters/GenericParameter.h"

#include <cstdint>

/**
    A parameter of an audio application, with the flags that say how hosts and undo treat it.
    The factories make the kinds an application needs; the caller owns the result until the
    application core takes it over:

        core.addParameter (0, AudioApplicationParameter::createNumeric ("Gain", { -18.0f, 18.0f, 0, true, true },
                                                                        "dB", "%+.2f", 0, 0.5f));
        core.addParameter (1, AudioApplicationParameter::createToggle ("Solo", 0, 0.0f));
*/
class AudioApplicationParameter : public GenericParameter<float>
{
public:
    /** Host flags. Hidden is the read-only bit together with bit 4; bit 4 alone means nothing. */
    static constexpr int32_t readOnlyFlag = 2;
    static constexpr int32_t hiddenFlags = 2 | 4;
    static constexpr int32_t notRecordedForUndoFlag = 8;

    AudioApplicationParameter (const String& name, const ParameterRange& range, const String& unit, const char* format,
                               int32_t flags, float defaultValue);
    AudioApplicationParameter (const String& name, const Array<ParameterRangeSlice<float>*>& slices, int32_t flags, float defaultValue);
    AudioApplicationParameter (const String& name, const Array<String>& labels, int32_t flags, float defaultValue);
    ~AudioApplicationParameter() override = default;

    static AudioApplicationParameter* createNumeric (const String& name, const ParameterRange& range, const String& unit,
                                                     const char* format, int32_t flags, float defaultValue);
    static AudioApplicationParameter* createFromSlices (const String& name, const Array<ParameterRangeSlice<float>*>& slices,
                                                        int32_t flags, float defaultValue);
    static AudioApplicationParameter* createLabeled (const String& name, const Array<String>& labels, int32_t flags, float defaultValue);

    /** Two labels, "Off" below 0.5 and "On" from 0.5. */
    static AudioApplicationParameter* createToggle (const String& name, int32_t flags, float defaultValue);

    int32_t getFlags() const noexcept               { return flags; }

    /** The host sees it but may not change or automate it. */
    bool isReadOnly() const noexcept                { return (flags & readOnlyFlag) != 0; }

    /** The host does not see it at all. */
    bool isHidden() const noexcept                  { return (flags & hiddenFlags) == hiddenFlags; }

    /** Its edits leave no undo step. */
    bool isNotRecordedForUndo() const noexcept      { return (flags & notRecordedForUndoFlag) != 0; }

private:
    int32_t flags;
};
