#pragma once

#include "framework/descriptor/ApplicationDescriptor.h"

/**
    The identity of an audio application: an ApplicationDescriptor with the channel counts the
    application core is built for (2 in, 2 out by default) and one further flag that products
    set but nothing reads.
*/
class AudioApplicationDescriptor : public ApplicationDescriptor
{
public:
    AudioApplicationDescriptor() = default;
    ~AudioApplicationDescriptor() override = default;

    virtual int32_t getInputCount() const;
    virtual int32_t getOutputCount() const;
    virtual bool getExtraFlag() const;
    virtual void setInputCount (int32_t newCount);
    virtual void setOutputCount (int32_t newCount);
    virtual void setExtraFlag (bool newFlag);

private:
    int32_t inputCount = 2;
    int32_t outputCount = 2;
    bool extraFlag = false;
};
