#include "engine/ApplicationFactory.h"

#include "engine/GUIWrapperParameterBinder.h"
#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoParameterBinder.h"

#include <new>

AudioApplication* createApplication() noexcept
{
    try
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        // The editors that will bind through these need them; build them here, on the main thread.
        GUIWrapperParameterBinder::getInstance();
        VeltoParameterBinder::getInstance();
        return new AudioApplication (std::move (core));
    }
    catch (...)
    {
        // The host gets no instance rather than an exception through its plug-in call.
        return nullptr;
    }
}
