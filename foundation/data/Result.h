#pragma once

#include "foundation/text/String.h"

#include <ostream>

/**
    The outcome of an operation that can fail without being exceptional: a success flag and a
    message.

    Checks and parses that succeed report the message "OK"; failures carry their error text,
    which callers show or log. Operations with nothing more to say copy one of the shared
    instances instead of building the same value again:

        Result checkRate (double rate)
        {
            return rate > 0.0 ? Result::ok : Result (false, "Sample rate not valid.");
        }
*/
class Result
{
public:
    /** The flag and a copy of the message (sharing its buffer). */
    Result (bool wasSuccessful, const String& text);

    /** "Result Status: SUCCESS, Message: " or "Result Status: FAILURE, Message: " followed by the
        message ("<null>" for a message without buffer). */
    String toString() const;

    bool success;
    String message;

    /** The shared success ("OK") and failure ("KO") results, built at load (see LoadOrder.h). */
    static const Result ok;
    static const Result ko;
};

/** The bytes of toString(). */
std::ostream& operator<< (std::ostream& stream, const Result& result);
