/*
 * Checks Result, a success flag paired with a message: its text form, the shared ok and ko
 * instances, copying and assignment, and stream output.
 */
#include "foundation/data/Result.h"

#include <gtest/gtest.h>

#include <sstream>

TEST (Result, ToStringNamesTheOutcomeAndTheMessage)
{
    // The text form is fixed: the status word SUCCESS or FAILURE, then the message as given.
    EXPECT_EQ (Result (true, "OK").toString().toStdString(), "Result Status: SUCCESS, Message: OK");
    EXPECT_EQ (Result (false, "Not a valid JSON root.").toString().toStdString(),
               "Result Status: FAILURE, Message: Not a valid JSON root.");

    // A message without buffer, as file deletion reports it.
    EXPECT_EQ (Result (false, String()).toString().toStdString(), "Result Status: FAILURE, Message: <null>");
}

TEST (Result, SharedInstances)
{
    EXPECT_TRUE (Result::ok.success);
    EXPECT_EQ (Result::ok.message.toStdString(), "OK");
    EXPECT_FALSE (Result::ko.success);
    EXPECT_EQ (Result::ko.message.toStdString(), "KO");
}

TEST (Result, CopiesShareTheMessageAndAssignmentReplacesBothFields)
{
    const Result original (false, "Disk full");
    const Result copy (original);
    EXPECT_FALSE (copy.success);
    // A copy shares the message's buffer instead of duplicating the text, and assignment must
    // replace both the flag and the message.
    EXPECT_TRUE (copy.message.sharesBufferWith (original.message));

    Result assigned = Result::ok;
    assigned = original;
    EXPECT_FALSE (assigned.success);
    EXPECT_TRUE (assigned.message.sharesBufferWith (original.message));
}

TEST (Result, StreamOutputWritesToString)
{
    std::ostringstream stream;
    stream << Result::ko;
    EXPECT_EQ (stream.str(), "Result Status: FAILURE, Message: KO");
}
