/*
 * Pins the descriptor's defaults and how its derived texts follow the values set on it. The
 * version is one integer whose last three decimal digits are minor, patch and build, with the rest
 * as major. The short and long version texts, the full name and the bundle identifier are rebuilt
 * from the version, name and vendor. The plain setters are checked to leave those derived texts
 * alone, and application identity is checked to need both the id and the exact name.
 */
#include "framework/descriptor/AudioApplicationDescriptor.h"

#include <gtest/gtest.h>

TEST (ApplicationDescriptorTest, FrameworkDefaults)
{
    // The default-built audio descriptor has a full name without the architecture suffix that the
    // plain ApplicationDescriptor adds in the later tests.
    const AudioApplicationDescriptor descriptor;
    EXPECT_EQ (0, descriptor.getId());
    EXPECT_EQ (100, descriptor.getVersion());
    EXPECT_EQ (0, descriptor.getParameterCount());
    EXPECT_EQ (String ("My Application"), descriptor.getName());
    EXPECT_EQ (String ("My Application"), descriptor.getShortName());
    EXPECT_EQ (String ("My Application Description"), descriptor.getDescription());
    EXPECT_EQ (String ("Brask Amps"), descriptor.getVendor());
    EXPECT_EQ (String ("com.braskamps.myapplication"), descriptor.getBundleIdentifier());
    EXPECT_EQ (String ("0.1.0"), descriptor.getVersionString (false));
    EXPECT_EQ (String ("0.1.0.0"), descriptor.getVersionString (true));
    EXPECT_EQ (String ("My Application v0.1.0"), descriptor.getFullName());
    EXPECT_TRUE (descriptor.getAboutText().isEmpty());
    EXPECT_FALSE (descriptor.getUrl().isNullOrEmpty());
    EXPECT_FALSE (descriptor.getEmail().isNullOrEmpty());
    EXPECT_EQ (2, descriptor.getInputCount());
    EXPECT_EQ (2, descriptor.getOutputCount());
    EXPECT_FALSE (descriptor.getExtraFlag());
}

TEST (ApplicationDescriptorTest, VersionTextsFollowTheVersionNumber)
{
    struct Case
    {
        int32_t version;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        { 2020, "2.0.2", "2.0.2.0" }, { 100, "0.1.0", "0.1.0.0" }, { 1234, "1.2.3", "1.2.3.4" }, { 12345, "12.3.4", "12.3.4.5" },
    };
    for (const Case& c : cases)
    {
        ApplicationDescriptor descriptor;
        descriptor.setVersion (c.version);
        EXPECT_EQ (String (c.shortText), descriptor.getVersionString (false)) << c.version;
        EXPECT_EQ (String (c.longText), descriptor.getVersionString (true)) << c.version;
    }

    ApplicationDescriptor descriptor;
    descriptor.setVersion (2020);
    // Here the full name gains a space and the architecture after the version text.
    EXPECT_EQ (String ("My Application v2.0.2 x86_64"), descriptor.getFullName());
}

TEST (ApplicationDescriptorTest, VersionFromText)
{
    struct Case
    {
        const char* text;
        int32_t version;
        const char* shortText;
    };
    // Dotted parts are weighted 1000, 100, 10 and 1, and a minor of 10 is carried rather than
    // refused: 1.10.0 is 1000 + 10 × 100 = 2000, which reads back as 2.0.0. Parts past the fourth
    // are dropped, an unreadable part counts as 0, empty text gives 0, and a major too large
    // saturates at the int32 maximum, whose digits then read as 2147483.6.4.
    const Case cases[] = {
        { "2.0.2.0", 2020, "2.0.2" }, { "1.2", 1200, "1.2.0" }, { "1.10.0", 2000, "2.0.0" },
        { "1.2.3.4.5", 1234, "1.2.3" }, { "x.2", 200, "0.2.0" }, { "", 0, "0.0.0" },
        { "99999999.0", 2147483647, "2147483.6.4" },
    };
    for (const Case& c : cases)
    {
        ApplicationDescriptor descriptor;
        descriptor.setVersionString (c.text);
        EXPECT_EQ (c.version, descriptor.getVersion()) << '"' << c.text << '"';
        EXPECT_EQ (String (c.shortText), descriptor.getVersionString (false)) << '"' << c.text << '"';
    }

    ApplicationDescriptor descriptor;
    descriptor.setVersionString ("1.10.0");
    EXPECT_EQ (String ("2.0.0.0"), descriptor.getVersionString (true));
}

TEST (ApplicationDescriptorTest, NameAndVendorRebuildTheDerivedTexts)
{
    ApplicationDescriptor descriptor;
    // Setting the name rebuilds the bundle identifier from the vendor and the name, both
    // lower-cased with spaces removed, and sets the short name to the same text.
    descriptor.setName ("Cab Loader");
    EXPECT_EQ (String ("com.braskamps.cabloader"), descriptor.getBundleIdentifier());
    EXPECT_EQ (String ("Cab Loader v0.1.0 x86_64"), descriptor.getFullName());
    EXPECT_EQ (String ("Cab Loader"), descriptor.getShortName());

    // A new vendor changes only the middle part of the identifier; the full name does not carry
    // the vendor.
    descriptor.setVendor ("Marlo Tones");
    EXPECT_EQ (String ("com.marlotones.cabloader"), descriptor.getBundleIdentifier());
    EXPECT_EQ (String ("Cab Loader v0.1.0 x86_64"), descriptor.getFullName());

    // A short name set on its own is stored without touching the identifier.
    descriptor.setShortName ("Cab");
    EXPECT_EQ (String ("Cab"), descriptor.getShortName());
    EXPECT_EQ (String ("com.marlotones.cabloader"), descriptor.getBundleIdentifier());
}

TEST (ApplicationDescriptorTest, PlainSettersOnlyStore)
{
    AudioApplicationDescriptor descriptor;
    // None of these setters touches the derived texts, so the full name and identifier still show
    // the defaults afterwards.
    descriptor.setId (0x564C544F);
    descriptor.setParameterCount (21);
    descriptor.setDescription ("Convolver");
    descriptor.setUrl ("https://example.org");
    descriptor.setEmail ("someone@example.org");
    descriptor.setAboutText ("About\nthis");
    descriptor.setInputCount (1);
    descriptor.setOutputCount (1);
    descriptor.setExtraFlag (true);

    EXPECT_EQ (0x564C544F, descriptor.getId());
    EXPECT_EQ (21, descriptor.getParameterCount());
    EXPECT_EQ (String ("Convolver"), descriptor.getDescription());
    EXPECT_EQ (String ("https://example.org"), descriptor.getUrl());
    EXPECT_EQ (String ("someone@example.org"), descriptor.getEmail());
    EXPECT_EQ (String ("About\nthis"), descriptor.getAboutText());
    EXPECT_EQ (1, descriptor.getInputCount());
    EXPECT_EQ (1, descriptor.getOutputCount());
    EXPECT_TRUE (descriptor.getExtraFlag());
    EXPECT_EQ (String ("My Application v0.1.0"), descriptor.getFullName());
    EXPECT_EQ (String ("com.braskamps.myapplication"), descriptor.getBundleIdentifier());
}

TEST (ApplicationDescriptorTest, SameApplicationNeedsSameIdentifierAndName)
{
    ApplicationDescriptor mine;
    mine.setId (7);
    mine.setName ("Velto");

    ApplicationDescriptor same;
    same.setId (7);
    same.setName ("Velto");
    EXPECT_TRUE (mine.isSameApplication (same));

    ApplicationDescriptor otherId;
    otherId.setId (8);
    otherId.setName ("Velto");
    EXPECT_FALSE (mine.isSameApplication (otherId));

    ApplicationDescriptor otherName;
    otherName.setId (7);
    // Names compare case-sensitively, and a null name never matches a named application.
    otherName.setName ("velto");
    EXPECT_FALSE (mine.isSameApplication (otherName));

    ApplicationDescriptor nullName;
    nullName.setId (7);
    nullName.setName (String());
    EXPECT_FALSE (mine.isSameApplication (nullName));
}
