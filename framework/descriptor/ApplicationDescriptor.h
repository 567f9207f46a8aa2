#pragma once

#include "foundation/text/String.h"

#include <cstdint>

/**
    The identity card of an application: identifier, version, parameter count, names, vendor,
    addresses, bundle identifier, version texts, full name and About text.

    The bank files write and check the name and version, the host adapters publish the vendor
    and names, the editor shows the About text. A product derives from it (usually through
    AudioApplicationDescriptor) and sets its own values in its constructor:

        setName ("Cab Loader");         // bundle identifier "com.braskamps.cabloader"
        setVersion (2020);              // "2.0.2", "2.0.2.0", "Cab Loader v2.0.2 x86_64"

    The version is a number of decimal digits major, minor, patch, build. Setting the name, the
    vendor or the version rebuilds the texts derived from them; every other setter only stores.
*/
class ApplicationDescriptor
{
public:
    ApplicationDescriptor();
    virtual ~ApplicationDescriptor() = default;

    /** The same identifier and the same name, byte for byte (a null name is never the same). */
    virtual bool isSameApplication (const ApplicationDescriptor& other) const;

    virtual int32_t getId() const;
    virtual int32_t getVersion() const;
    virtual int32_t getParameterCount() const;
    virtual String getName() const;

    /** The short name, or the name while the short name is empty. */
    virtual String getShortName() const;
    virtual String getDescription() const;
    virtual String getVendor() const;
    virtual String getUrl() const;
    virtual String getEmail() const;
    virtual String getBundleIdentifier() const;
    virtual String getFullName() const;

    /** "2.0.2" for the version 2020, or with the long form "2.0.2.0". */
    virtual String getVersionString (bool longForm) const;
    virtual String getAboutText() const;

    virtual void setId (int32_t newId);
    virtual void setVersion (int32_t newVersion);
    virtual void setParameterCount (int32_t newCount);
    virtual void setName (const String& newName);
    virtual void setShortName (const String& newShortName);
    virtual void setDescription (const String& newDescription);
    virtual void setVendor (const String& newVendor);
    virtual void setUrl (const String& newUrl);
    virtual void setEmail (const String& newEmail);
    virtual void setAboutText (const String& newAboutText);

    /** Reads "major.minor.patch.build", each part worth a tenth of the one before it, so
        "2.0.2.0" gives 2020, "1.2" gives 1200 and "1.10.0" gives 2000; parts after the fourth
        count for nothing. */
    virtual void setVersionString (const String& text);

private:
    void rebuildBundleIdentifier();
    void rebuildVersionTexts();
    void rebuildFullName();

    int32_t identifier;
    int32_t version;
    int32_t parameterCount;
    String name;
    String shortName;
    String description;
    String vendor;
    String url;
    String email;
    String bundleIdentifier;
    String shortVersion;
    String longVersion;
    String fullName;
    String aboutText;
    String architecture;
};
