#pragma once

/**
    Root of every audio component: processors, and the components that give them parameters,
    are handled through it when only their lifetime matters.
*/
class AudioComponent
{
public:
    virtual ~AudioComponent() = default;
};
