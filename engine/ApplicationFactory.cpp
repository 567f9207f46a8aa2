#include "engine/ApplicationFactory.h"

#include "editors/frame/DefaultGUIWrapper.h"
#include "editors/product/VeltoEditor.h"
#include "engine/GUIWrapperParameterBinder.h"
#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoParameterBinder.h"

#include <new>

namespace
{
constexpr double contentWidth = 888, contentHeight = 439, margin = 1;

/** The editors take their binders as plain pointers but only ever look values up in them. */
ParameterBinder* lookupOnly (const ParameterBinder& binder)
{
    return const_cast<ParameterBinder*> (&binder);
}
}

AudioApplication* createApplication() noexcept
{
    try
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        auto frame = std::make_unique<DefaultGUIWrapper> (core.get(), lookupOnly (GUIWrapperParameterBinder::getInstance()), contentWidth,
                                                          contentHeight, margin);
        frame->setZoomEnabled (true);
        auto panel = std::make_unique<VeltoEditor>();
        ParameterBinder* panelBinder = lookupOnly (VeltoParameterBinder::getInstance());
        frame->addSlave (panel.get(), panelBinder);
        // The frame owns the panel now.
        panel.release();
        return new AudioApplication (std::move (core), std::move (frame));
    }
    catch (...)
    {
        // The host gets no instance rather than an exception through its plug-in call; whatever
        // was built is gone with the pointers that held it.
        return nullptr;
    }
}
