#pragma once

#include "pluginterfaces/base/ftypes.h"

/** Texts handed to a VST2 host: hosts give buffers of the classic sizes only, so every text is
    cut to fit with its NUL, and only between whole UTF-8 characters. */
struct Vst2Text
{
    /** Labels and displays: kVstMaxParamStrLen. */
    static constexpr int parameterSize = 8;
    /** Names: what the VST3 SDK's own wrapper writes; hosts give at least this much. */
    static constexpr int parameterNameSize = 32;
    static constexpr int programNameSize = 24;
    static constexpr int stringSize = 64;

    /** Copies UTF-8 text into dest (size bytes with the NUL); a broken sequence ends the text. */
    static void copyUtf8 (const char* text, char* dest, int size);
    /** Converts UTF-16 text into dest as UTF-8 (size bytes with the NUL). */
    static void copyUtf16 (const Steinberg::char16* text, char* dest, int size);
};
