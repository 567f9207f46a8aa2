#pragma once

#include "framework/core/BaseSpecializedAudioApplicationCore.h"

template <typename Sample>
class SpecializedAudioApplicationCore;

/** The core products derive from: the 32-bit scratch layer, with nothing added. */
template <>
class SpecializedAudioApplicationCore<float> : public BaseSpecializedAudioApplicationCore<float>
{
public:
    using BaseSpecializedAudioApplicationCore<float>::BaseSpecializedAudioApplicationCore;
};
