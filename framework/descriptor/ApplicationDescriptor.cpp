/*
 * Holds an application's identity numbers and texts. The setters for name, vendor and version also
 * rebuild the texts derived from them: bundle identifier, version strings and full name. Those
 * three stay consistent only when changed through their setters, while every other field is stored
 * as given.
 */
#include "framework/descriptor/ApplicationDescriptor.h"

#include "foundation/text/StringTokenizer.h"

#include <limits>

namespace
{
// The framework's own vendor; products set their own addresses.
const char* const defaultUrl = "https://www.braskamps.com";
const char* const defaultEmail = "support@braskamps.com";
}

ApplicationDescriptor::ApplicationDescriptor()
    : identifier (0),
      version (100),
      parameterCount (0),
      name ("My Application"),
      shortName (String::emptyString),
      description ("My Application Description"),
      vendor ("Brask Amps"),
      url (defaultUrl),
      email (defaultEmail),
      bundleIdentifier ("com.braskamps.myapplication"),
      shortVersion ("0.1.0"),
      longVersion ("0.1.0.0"),
      fullName ("My Application v0.1.0"),
      aboutText (String::emptyString),
      architecture ("x86_64")
{
}

bool ApplicationDescriptor::isSameApplication (const ApplicationDescriptor& other) const
{
    const String otherName = other.getName();
    // A null name on the other side never matches, even when the ids are equal; an empty name can
    // still match.
    return getId() == other.getId() && ! otherName.isNull() && otherName == name;
}

int32_t ApplicationDescriptor::getId() const                { return identifier; }
int32_t ApplicationDescriptor::getVersion() const           { return version; }
int32_t ApplicationDescriptor::getParameterCount() const    { return parameterCount; }
String ApplicationDescriptor::getName() const               { return name; }
// Falls back to name when no short name was set or an empty one was.
String ApplicationDescriptor::getShortName() const          { return shortName.isNullOrEmpty() ? name : shortName; }
String ApplicationDescriptor::getDescription() const        { return description; }
String ApplicationDescriptor::getVendor() const             { return vendor; }
String ApplicationDescriptor::getUrl() const                { return url; }
String ApplicationDescriptor::getEmail() const              { return email; }
String ApplicationDescriptor::getBundleIdentifier() const   { return bundleIdentifier; }
String ApplicationDescriptor::getFullName() const           { return fullName; }
String ApplicationDescriptor::getAboutText() const          { return aboutText; }

String ApplicationDescriptor::getVersionString (bool longForm) const
{
    // Both texts are rebuilt only by setVersion, so they follow the number set last.
    return longForm ? longVersion : shortVersion;
}

void ApplicationDescriptor::setId (int32_t newId)                           { identifier = newId; }
void ApplicationDescriptor::setParameterCount (int32_t newCount)            { parameterCount = newCount; }
void ApplicationDescriptor::setShortName (const String& newShortName)       { shortName = newShortName; }
void ApplicationDescriptor::setDescription (const String& newDescription)   { description = newDescription; }
void ApplicationDescriptor::setUrl (const String& newUrl)                   { url = newUrl; }
void ApplicationDescriptor::setEmail (const String& newEmail)               { email = newEmail; }
void ApplicationDescriptor::setAboutText (const String& newAboutText)       { aboutText = newAboutText; }

void ApplicationDescriptor::setName (const String& newName)
{
    name = newName;
    rebuildBundleIdentifier();
    // Both rebuilt texts read the new name.
    rebuildFullName();
}

void ApplicationDescriptor::setVendor (const String& newVendor)
{
    vendor = newVendor;
    // The full name holds no vendor, so only the bundle identifier changes.
    rebuildBundleIdentifier();
}

void ApplicationDescriptor::setVersion (int32_t newVersion)
{
    version = newVersion;
    rebuildVersionTexts();
    // Version texts first, because the full name reads shortVersion.
    rebuildFullName();
}

void ApplicationDescriptor::setVersionString (const String& text)
{
    StringTokenizer tokens (text, '.', false);
    // Weights 1000, 100, 10 and 1 go to the parts in order, and parts past the fourth are ignored
    // once the weight reaches 0. Example: "1.2.3" gives 1000 + 200 + 30 = 1230, shown back as
    // "1.2.3", and "2" gives 2000.
    int64_t weight = 1000;
    int64_t sum = 0;

    // Summed wide, so that parts too large for an int clamp instead of overflowing.
    while (tokens.hasMoreTokens() && weight > 0)
    {
        sum += static_cast<int64_t> (tokens.nextToken().getIntValue()) * weight;
        weight /= 10;
    }

    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // Example: "3000000" as the only part sums to 3000000000, which is above the int32 limit, so
    // the version becomes 2147483647.
    setVersion (static_cast<int32_t> (sum < lowest ? lowest : (sum > highest ? highest : sum)));
}

void ApplicationDescriptor::rebuildBundleIdentifier()
{
    // Example: vendor "Ab Cd" and name "My Synth" give "com.abcd.mysynth". Only spaces are
    // removed; other characters stay.
    bundleIdentifier = ("com." + vendor + "." + name).replace (" ", "").toLowerCase();
}

void ApplicationDescriptor::rebuildVersionTexts()
{
    // Each lower digit of the version number becomes one part, and everything from the thousands
    // up forms the first part: 1234 gives "1.2.3" and 12345 gives "12.3.4".
    shortVersion = String (version / 1000, "%i") + "." + String ((version % 1000) / 100, "%i") + "."
                   + String ((version % 100) / 10, "%i");
    longVersion = shortVersion + "." + String (version % 10, "%i");
}

void ApplicationDescriptor::rebuildFullName()
{
    // Example: name "My Synth" at version 1230 with the default architecture gives "My Synth
    // v1.2.3 x86_64".
    fullName = name + " v" + shortVersion + " " + architecture;
}
