#pragma once

#include "framework/core/AudioApplication.h"

/**
    How a host adapter obtains one complete plug-in instance: a new product core and its editors
    (the standard frame, with the product panel as its only slave) inside an AudioApplication
    that the caller then owns. Null when the instance cannot be built (memory
    ran out); nothing built is left behind then.
*/
AudioApplication* createApplication() noexcept;
