/*
 * Owns a core and an optional editor; the destructor resets the editor first.
 */
#include "framework/core/AudioApplication.h"

AudioApplication::AudioApplication (std::unique_ptr<AudioApplicationCore> ownedCore)
    : core (std::move (ownedCore))
{
}

AudioApplication::~AudioApplication()
{
    editor.reset();
    core.reset();
}
