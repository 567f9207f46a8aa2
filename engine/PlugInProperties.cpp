/*
 * Builds the product's descriptor once, at construction: identity code, names, vendor and contact,
 * version, one stereo input and output pair, the parameter count, and an About text assembled from
 * the constants below.
 */
#include "engine/PlugInProperties.h"

namespace
{
// Settings of the About text and the vendor's addresses.
const char* const vendorUrl = "https://www.marlotones.com";
const char* const vendorEmail = "support@marlotones.com";
const char* const firmName = "Marlo Tones Audio";
const char* const firmUrl = "https://www.marlotones.com/audio";
const char* const dspCredit = "Marlo Tones Audio DSP team";
const char* const guiCredit = "Marlo Tones Audio design team";
const char* const firstMember = "Marlo Tones Audio engineering - software and DSP";
const char* const secondMember = "Marlo Tones Audio design - graphics";
const char* const rightsNotice = "Copyright (c) 2026 Marlo Tones. All rights reserved.";
}

PlugInProperties::PlugInProperties()
{
    // The code comes from the constexpr getPlugInUniqueID, so it does not depend on any descriptor
    // already being set.
    setId (getPlugInUniqueID());
    setName ("Brask - Velto");
    setShortName ("Velto");
    setDescription ("Velto Zero Latency Convolver");
    setVendor ("Marlo Tones");
    setUrl (vendorUrl);
    setEmail (vendorEmail);
    setVersion (2020);
    setInputCount (2);
    setOutputCount (2);
    setExtraFlag (false);
    // Must match the core's declarations: two slots of 8 parameters (16), plus input level,
    // balance, room level, output level and mode, give 21.
    setParameterCount (21);

    const String lineFeed ("\n");
    const String firm (firmName);
    // Set last, because getName() and getVersionString read the values set above; each doubled
    // line feed leaves a blank line between sections.
    setAboutText (String ("Marlo Tones") + lineFeed
                  + firm + lineFeed
                  + lineFeed
                  + getName() + " Audio Plug-In" + lineFeed
                  + "Version " + getVersionString (false) + lineFeed
                  + lineFeed
                  + "DSP algorithms and software development by:" + lineFeed
                  + dspCredit + lineFeed
                  + lineFeed
                  + "GUI design by:" + lineFeed
                  + guiCredit + lineFeed
                  + lineFeed
                  + firm + " is:" + lineFeed
                  + firstMember + lineFeed
                  + secondMember + lineFeed
                  + lineFeed
                  + rightsNotice + lineFeed
                  + lineFeed
                  + vendorUrl + lineFeed
                  + firmUrl);
}
