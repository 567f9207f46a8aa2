/*
 * Builds the two shared results at load, in the order LoadOrder gives them, and formats a result
 * as a status prefix followed by its message.
 */
#include "foundation/data/Result.h"

#include "foundation/text/LoadOrder.h"

const Result Result::ok VELTO_BUILT_AT_LOAD (LoadOrder::resultOk) (true, "OK");
const Result Result::ko VELTO_BUILT_AT_LOAD (LoadOrder::resultKo) (false, "KO");

Result::Result (bool wasSuccessful, const String& text)
    : success (wasSuccessful), message (text)
{
}

String Result::toString() const
{
    return String (success ? "Result Status: SUCCESS, Message: " : "Result Status: FAILURE, Message: ") + message;
}

std::ostream& operator<< (std::ostream& stream, const Result& result)
{
    return stream << result.toString().toCString(); // the prefix gives it a buffer
}
