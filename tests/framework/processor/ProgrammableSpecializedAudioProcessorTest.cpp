/*
 * Builds a mono gain that is both a float processor and a programmable component. Changing its one
 * parameter runs parameterChanged, which copies the plain value into level, and processMono
 * multiplies each sample by it. The test feeds double blocks and checks that the parameter reaches
 * the kernel.
 */
#include "framework/processor/ProgrammableSpecializedAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A gain whose level is its one parameter: the component's hook feeds the processor's kernel.
class ProgrammableGain : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    ProgrammableGain()
        : ProgrammableSpecializedAudioProcessor<float> ("Gain", 1, 1, 1, 48000.0f)
    {
        declareParameter (0, "Level", { 0.0f, 4.0f, 0, true, true }, 0.25f);
        // level starts at 0, but the first test block expects a gain of 1.0, which is the 0.25
        // default on the 0 to 4 range. So this call must have run the hook.
        applyProgram();
    }

protected:
    void parameterChanged (int, float) override { level = getParameterPlainValue (0); }

    void processMono (const float* input, float* output, int frames) override
    {
        for (int i = 0; i < frames; ++i)
            output[i] = level * input[i];
    }

private:
    float level = 0.0f;
};
}

TEST (ProgrammableSpecializedAudioProcessorTest, JoinsAProcessorAndAComponentOfTheSameName)
{
    ProgrammableGain gain;
    EXPECT_EQ (String ("Gain"), gain.getName());
    EXPECT_EQ (String ("Gain"), gain.getProgram().getModel());
    EXPECT_EQ (1, gain.getParameterCount());
    EXPECT_EQ (1, gain.getInputCount());
    EXPECT_EQ (48000.0f, gain.getSampleRate());

    gain.setBlockSize (16);
    std::vector<double> input (16, 0.5), output (16);
    const double* inputs[] { input.data() };
    double* outputs[] { output.data() };
    // An input of 0.5 at level 1.0 comes out as 0.5. After the plain value is set to 3.0, the same
    // block gives 1.5.
    gain.processDouble (inputs, outputs, 1, 1, 16);
    EXPECT_EQ (std::vector<double> (16, 0.5), output);

    gain.setParameterPlain (0, 3.0f);
    gain.processDouble (inputs, outputs, 1, 1, 16);
    EXPECT_EQ (std::vector<double> (16, 1.5), output);
}
