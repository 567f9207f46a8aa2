#include "adapters/vst2/Vst2TestEffect.h"
#include "engine/ResponseFiles.h"
#include "engine/VeltoDefaultBank.h"
#include "support/EmptyDocuments.h"

#include <gtest/gtest.h>

#include <string>

extern "C" AEffect* VSTPluginMain (audioMasterCallback host);

namespace
{
/** The built-in bank, whose responses are not in the empty documents folder unless a test
    writes them. */
class VeltoVst2Host : public ::testing::Test
{
protected:
    void SetUp() override { Vst2TestEffect::ioChanges = 0; }

    EmptyDocuments documents;
};

std::string chunkOf (Vst2TestEffect& plugin)
{
    void* data = nullptr;
    const VstIntPtr size = plugin.call (effGetChunk, 0, &data);
    return size > 0 && data != nullptr ? std::string (static_cast<const char*> (data), size_t (size)) : std::string();
}

/** The chunk with its bank's default program, the one a restore makes current, at program. */
std::string withDefaultProgram (std::string chunk, int program)
{
    const size_t at = chunk.find ("\"Default Program\"");
    const size_t digits = chunk.find_first_of ("0123456789", at);
    const size_t end = chunk.find_first_not_of ("0123456789", digits);
    return chunk.substr (0, digits) + std::to_string (program) + chunk.substr (end);
}
}

TEST_F (VeltoVst2Host, AutomationOfEveryParameterInEveryBlockTellsNoIOChange)
{
    Vst2TestEffect plugin (VSTPluginMain);
    ASSERT_NE (plugin.effect, nullptr);
    // Three seconds, every value new in every block, a main-thread call between blocks.
    unsigned seed = 23u;
    for (int block = 0; block < 3 * 48000 / Vst2TestEffect::frames; ++block)
    {
        for (int index = 0; index < plugin.effect->numParams; ++index)
        {
            seed = seed * 1664525u + 1013904223u;
            plugin.effect->setParameter (plugin.effect, index, float (seed >> 8) / float (1 << 24));
        }
        plugin.process();
        plugin.call (effEditIdle);
    }
    EXPECT_EQ (Vst2TestEffect::ioChanges.load(), 0);
}

TEST_F (VeltoVst2Host, EachProgramARestoredChunkMakesCurrentTellsOneIOChangeOnlyForANewTail)
{
    // The responses the built-in programs name, each of its own length, as a user has them.
    ResponseFiles::writeNamedResponses (std::string (VeltoDefaultBank::getBuiltInText(), size_t (VeltoDefaultBank::getBuiltInLength())),
                                        documents.folder / "docs", 48000);
    Vst2TestEffect plugin (VSTPluginMain);
    ASSERT_NE (plugin.effect, nullptr);
    const std::string bank = chunkOf (plugin);
    int newTails = 0;
    for (int step = 0; step < 20; ++step)
    {
        const int program = step % 10;
        const VstIntPtr tail = plugin.call (Vst2Extensions::effGetTailSize);
        const int before = Vst2TestEffect::ioChanges;
        std::string chunk = withDefaultProgram (bank, program);
        ASSERT_EQ (plugin.call (effSetChunk, VstIntPtr (chunk.size()), chunk.data()), 1);
        plugin.call (effEditIdle);
        const bool newTail = plugin.call (Vst2Extensions::effGetTailSize) != tail;
        EXPECT_EQ (Vst2TestEffect::ioChanges - before, newTail ? 1 : 0) << "program " << program;
        newTails += newTail ? 1 : 0;
    }
    EXPECT_GT (newTails, 0);
}
