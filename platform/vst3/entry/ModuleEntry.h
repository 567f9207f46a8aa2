#pragma once

#include "pluginterfaces/base/fplatform.h"

/** The Linux entry points of a VST3 bundle (the SDK's bundleEntry and bundleExit). Hosts may load a
    bundle several times: every ModuleEntry is matched by one ModuleExit, and only the first entry
    and the last exit do any work.
*/
extern "C" {
/** Counts one load; false for a null handle. */
SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle);
/** Counts one unload; false when no entry is left to match. */
SMTG_EXPORT_SYMBOL bool ModuleExit();
}

/** The handle the first ModuleEntry was given; null outside entry and exit. */
void* vst3ModuleHandle();
