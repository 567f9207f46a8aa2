/*
 * Builds a component with 40 parameters and 20 metadata keys. It hands the component's copy
 * construction, its assignment onto a smaller component, and the declaring itself to
 * expectNothingLeaksAtAnyFailure.
 */
#include "framework/programs/ParametricComponent.h"

#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

namespace
{
    ParametricComponent declaredComponent()
    {
        ParametricComponent component(40, 0.5f);
        component.declareParameter(0, "Gain", {-18.0f, 18.0f, 0, true, true}, 0.5f);
        // The keys and values are formatted from i with %d: "Key 0" to "Key 19" and "value 0" to
        // "value 19".
        for (int i = 0; i < 20; ++i)
            component.declareMetadata("Key " + String(i, "%d"), Variant("value " + String(i, "%d")));
        return component;
    }
}

// Copying grows the parameter set past its first storage and copies every metadata entry.
TEST(ParametricComponentExhaustedMemory, NoAllocationFailureWhileCopyingLeaks)
{
    const ParametricComponent original = declaredComponent();

    expectNothingLeaksAtAnyFailure([&original] { ParametricComponent copy(original); });
    expectNothingLeaksAtAnyFailure([&original] {
        // The target starts with 3 parameters, so the assignment must grow it to 40.
        ParametricComponent target(3, 0.0f);
        target = original;
    });
}

TEST(ParametricComponentExhaustedMemory, NoAllocationFailureWhileDeclaringLeaks)
{
    expectNothingLeaksAtAnyFailure([] { declaredComponent(); });
}
