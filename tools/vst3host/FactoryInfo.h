#pragma once

#include "pluginterfaces/base/ipluginbase.h"

/** The host's info mode: what a bundle's factory says of itself and of each of its classes. */
struct FactoryInfo
{
    static void print (Steinberg::IPluginFactory* factory);
};
