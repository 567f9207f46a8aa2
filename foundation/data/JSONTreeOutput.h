#pragma once

#include "containers/Uncopyable.h"
#include "foundation/data/JSONOutput.h"

#include <vector>

/**
    Builds the Variant tree of what is written to it, into an Object the caller has made: the
    first Object begun is that target itself, and members go into it as Variant::setMember puts
    them (a name already there takes the new value in its place).

        Variant tree (Variant::Type::Object);
        JSONTreeOutput output (tree);
        program.writeJSON (output);
*/
class JSONTreeOutput : public JSONOutput, private Uncopyable
{
public:
    explicit JSONTreeOutput (Variant& target);

    using JSONOutput::value;

    void beginObject() override;
    void endObject() override;
    void beginArray() override;
    void endArray() override;
    void member (const char* name) override;
    void member (const String& name) override;
    void value (bool flag) override;
    void value (int32_t number) override;
    void value (double number) override;
    void value (const String& text) override;
    void value (const Variant& any) override;

private:
    /** Puts value where the next one goes (the target's place first) and answers it there. */
    Variant& place (const Variant& any);

    Variant& target;
    /** The Objects and Arrays begun and not yet ended, the innermost last. Each lives in the
        one before it, which changes only once it has ended. */
    std::vector<Variant*> open;
    String name;
};
