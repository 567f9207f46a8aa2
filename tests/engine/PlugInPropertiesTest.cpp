/*
 * Checks that the shared properties object reports the product's fixed identity: names, vendor,
 * version number and string, channel and parameter counts, and the unique ID. It also checks that
 * the about text splits into exactly twenty lines, with the vendor, product title, version and
 * credit headings at fixed line positions.
 */
#include "engine/PlugInProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Splits on '\n', starting from one empty line so that every newline opens a new entry. For
// example, "a\nb" gives {"a", "b"}, "a\n" gives {"a", ""}, and empty text gives {""}.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines (1);
    for (char c : text)
    {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}
}

TEST (PlugInPropertiesTest, CarriesTheProductIdentity)
{
    const PlugInProperties& properties = PlugInProperties::getInstance();
    EXPECT_EQ (properties.getName().toStdString(), "Brask - Velto");
    EXPECT_EQ (properties.getShortName().toStdString(), "Velto");
    EXPECT_EQ (properties.getVendor().toStdString(), "Marlo Tones");
    EXPECT_EQ (properties.getVersion(), 2020);
    EXPECT_EQ (properties.getVersionString (true).toStdString(), "2.0.2.0");
    EXPECT_EQ (properties.getFullName().toStdString(), "Brask - Velto v2.0.2 x86_64");
    EXPECT_EQ (properties.getInputCount(), 2);
    EXPECT_EQ (properties.getOutputCount(), 2);
    EXPECT_EQ (properties.getParameterCount(), 21);
    EXPECT_EQ (properties.getId(), getPlugInUniqueID());
    EXPECT_EQ (getPlugInUniqueID(), 0x564C544F);
    // A second call must return the same address, so all callers share one instance.
    EXPECT_EQ (&PlugInProperties::getInstance(), &properties);
}

TEST (PlugInPropertiesTest, AboutTextHasTwentyLinesWithNameAndVersion)
{
    const std::string about = PlugInProperties::getInstance().getAboutText().toStdString();
    const auto lines = linesOf (about);
    ASSERT_EQ (lines.size(), 20u);
    EXPECT_EQ (lines[0], "Marlo Tones");
    EXPECT_EQ (lines[3], "Brask - Velto Audio Plug-In");
    EXPECT_EQ (lines[4], "Version 2.0.2");
    EXPECT_EQ (lines[6], "DSP algorithms and software development by:");
    EXPECT_EQ (lines[9], "GUI design by:");
    EXPECT_FALSE (lines[19].empty());
    // A trailing newline would make linesOf end in an empty twentieth entry, which the check on
    // the line above would also catch.
    EXPECT_NE (about.back(), '\n');
}
