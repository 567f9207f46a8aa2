#include "foundation/data/JSON.h"

#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <string>

// Objects with repeated and many members (past the reader's member index), nested arrays,
// escaped and non-ASCII strings and numbers of both kinds: every step of the reader allocates.
TEST (JSONExhaustedMemory, NoAllocationFailureWhileReadingLeaks)
{
    std::string members;
    for (int i = 0; i < 24; ++i)
        members += "\"member " + std::to_string (i) + "\": [" + std::to_string (i) + ", 0.5, \"text\"], ";

    const String text = "{ " + members + "\"name\": \"caf\xc3\xa9 \\\"quoted\\\"\", \"name\": { \"inner\": [[1], [true, null]] }, "
                        "\"numbers\": [-1, 2.5e3, 1e30], \"last\": false }";

    Variant check;
    const Result result = JSON::parse (text, check);
    ASSERT_TRUE (result.success) << result.message.toStdString();

    expectNothingLeaksAtAnyFailure ([&text] {
        Variant target;
        JSON::parse (text, target);
    });
}

// A reader that reuses its target replaces what the target held.
TEST (JSONExhaustedMemory, NoAllocationFailureWhileReadingIntoAFilledTargetLeaks)
{
    const String text = "[{ \"a\": [1, 2, 3], \"b\": \"text\" }, [\"x\", \"y\"]]";

    expectNothingLeaksAtAnyFailure ([&text] {
        Variant target;
        JSON::parse ("{ \"old\": [\"value\", 1] }", target);
        JSON::parse (text, target);
    });
}
