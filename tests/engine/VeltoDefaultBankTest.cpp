#include "engine/VeltoDefaultBank.h"
#include "foundation/data/JSON.h"

#include <gtest/gtest.h>

#include <string>

TEST (VeltoDefaultBankTest, BuiltInTextIsTheTenProgramBank)
{
    const std::string text (VeltoDefaultBank::getBuiltInText(), static_cast<size_t> (VeltoDefaultBank::getBuiltInLength()));
    Variant bank;
    ASSERT_TRUE (JSON::parse (String (text), bank).success);
    EXPECT_EQ (bank.getMember ("Application").getMember ("Name").getString().toStdString(), "Velto");
    EXPECT_EQ (bank.getMember ("Default Program").getInt(), 5);

    const Variant& programs = bank.getMember ("Programs");
    ASSERT_EQ (programs.getArrayRef().getCount(), 10);
    EXPECT_EQ (programs.getElement (5).getMember ("Name").getString().toStdString(), "441 Modern");
    const std::string folder = "${documents}/Marlo/Brask/Tarvel plug-in bundle/IRs/QEV 4x12 V30 ";
    for (int i = 0; i < 10; ++i)
    {
        const Variant& program = programs.getElement (i);
        EXPECT_EQ (program.getMember ("Parameters").getArrayRef().getCount(), 21) << i;
        for (const char* key : { "IRPath0", "IRPath1" })
            EXPECT_EQ (program.getMember ("Metadata").getMember (key).getString().toStdString().rfind (folder, 0), 0u) << i;
    }
}

TEST (VeltoDefaultBankTest, FileLivesInTheDocumentsFolder)
{
    EXPECT_EQ (VeltoDefaultBank::getFilePath().toStdString(),
               "${documents}/Marlo/Brask/Tarvel plug-in bundle/Banks/Velto Default.json");
}
