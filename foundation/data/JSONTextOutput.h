#pragma once

#include "containers/HeapBlock.h"
#include "containers/StandardAllocator.h"
#include "containers/Uncopyable.h"
#include "foundation/data/JSONOutput.h"

/**
    Writes JSON as one line of text as it comes, the form bank files and saved states hold (see
    JSON.h): "{ ", members as "name" : value separated by ", ", then " }"; Arrays likewise with
    square brackets; empty containers as "{  }" and "[  ]".

    The text grows in one buffer and nothing else is allocated on the way, so writing a bank
    takes about the time and memory of its text, however many programs it holds.

        JSONTextOutput text;
        bank.writeJSON (text);
        text.moveTextInto (block);
*/
class JSONTextOutput : public JSONOutput, private Uncopyable
{
public:
    using Bytes = HeapBlock<unsigned char, StandardAllocator>;

    JSONTextOutput();

    using JSONOutput::value;

    void beginObject() override;
    void endObject() override;
    void beginArray() override;
    void endArray() override;
    void member (const char* name) override;
    void member (const String& name) override;
    void value (bool flag) override;
    void value (int32_t number) override;
    /** Six decimals ("%f"), exactly zero as 0 and magnitudes outside 1e-6 < |x| < 1e6 in the
        "%e" form; NaN and the infinities as null, so that the text always reads back. */
    void value (double number) override;
    /** Quoted, with a backslash before each backslash and double quote, \b \f \n \r \t for
        those control characters and \u00XX for the others; other bytes as they are. */
    void value (const String& text) override;
    void value (const Variant& any) override;

    /** The text written so far: its bytes as they are, in a String. */
    String toString() const;

    /** Hands the text over as the bytes of block, sized to them, and starts again empty. */
    void moveTextInto (Bytes& block);

private:
    void append (const char* bytes, int64_t count);
    void append (const char* text);
    void appendQuoted (const char* first, const char* end);
    void appendName (const char* name, int64_t count);
    /** An Object's or Array's opening "{ " or "[ ", and its closing " }" or " ]". */
    void open (const char* bracketAndBlank);
    void close (const char* blankAndBracket);
    /** Before each value and each name: the separator when a value came before in the same
        container. */
    void beforeItem();

    Bytes buffer;
    int64_t length = 0;
    bool afterValue = false;
};
