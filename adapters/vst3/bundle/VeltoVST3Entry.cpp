/*
 * Exports the plug-in factory by handing CPluginFactory::getOrCreate the factory information and a
 * function that registers the processor and controller classes for this product's code. The
 * processor's create function builds the application first and then wraps it in a Processor.
 */
#include "adapters/vst3/VST3PlugInWrapperFactory.h"
#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "engine/ApplicationFactory.h"
#include "engine/PlugInProperties.h"

#include <new>

using namespace Steinberg;

namespace VST3PlugInWrapper
{
/** A new instance of the product behind a new processor; null, with nothing left behind, when
    either cannot be made. */
FUnknown* createProcessorInstance (void*)
{
    // The unique_ptr holds the application until the Processor takes it, so the application is
    // freed if allocating the Processor throws.
    std::unique_ptr<AudioApplication> application (createApplication());
    if (application == nullptr)
        return nullptr;
    try
    {
        // Casting through IAudioProcessor selects one of the several FUnknown bases that the
        // processor inherits.
        return static_cast<Vst::IAudioProcessor*> (new Processor (std::move (application), getPlugInUniqueID()));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

FUnknown* createControllerInstance (void* context)
{
    return Factory::createControllerInstance (context);
}
}

namespace
{
void registerVeltoClasses (CPluginFactory& factory)
{
    const PlugInProperties& properties = PlugInProperties::getInstance();
    factory.registerClass (VST3PlugInWrapper::Factory::makeProcessorClass (properties, getPlugInUniqueID()),
                           VST3PlugInWrapper::createProcessorInstance);
    factory.registerClass (VST3PlugInWrapper::Factory::makeControllerClass (properties, getPlugInUniqueID()),
                           VST3PlugInWrapper::createControllerInstance);
}
}

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // The factory information is static, so it is built once per process.
    static const PFactoryInfo info = VST3PlugInWrapper::Factory::makeFactoryInfo (PlugInProperties::getInstance());
    return CPluginFactory::getOrCreate (info, registerVeltoClasses);
}
