#include "framework/parameters/AudioApplicationParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

// The toggle labels are shared by every toggle in the process and made on the first use, which
// may come from two instances being built at once.
TEST (AudioApplicationParameterConcurrencyTest, TogglesMadeAtOnceShareTheirLabelsSafely)
{
    std::unique_ptr<AudioApplicationParameter> made[2];
    std::thread other ([&made] { made[1].reset (AudioApplicationParameter::createToggle ("Solo1", 0, 1.0f)); });
    made[0].reset (AudioApplicationParameter::createToggle ("Solo0", 0, 0.0f));
    other.join();

    EXPECT_EQ (String ("Off"), made[0]->getText());
    EXPECT_EQ (String ("On"), made[1]->getText());
}
