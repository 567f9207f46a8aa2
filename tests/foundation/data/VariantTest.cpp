/*
 * Tests Variant, a tagged value holding void, bool, int, double, String, an Object made of
 * NamedVariant members, or an Array of Variants. The tests pin the payload each tag starts with
 * and the equality rules case by case. They also cover lookups that fall back to the shared
 * nullVariant, the member helpers that work on a members array, deep copies, assignments that
 * alias their own payload, moves and the text form. nestedObject builds the same small tree afresh
 * for each test, so no test changes state another one reads.
 */
#include "foundation/data/Variant.h"

#include <gtest/gtest.h>

#include <utility>

#include <limits>
#include <sstream>

namespace
{
    // Renders a value through operator<<, so tests can compare the stream form with toString.
    std::string streamed (const Variant& value)
    {
        std::ostringstream stream;
        stream << value;
        return stream.str();
    }

    /** { "a" : { "b" : 1 }, "s" : "text", "list" : [ 1, 2 ] } */
    Variant nestedObject()
    {
        Variant inner (Variant::Type::Object);
        Variant::setMember (inner.getObjectRef(), "b", 1);

        Variant list (Variant::Type::Array);
        list.getArrayRef().add (1);
        list.getArrayRef().add (2);

        // Members go in the order a, s, list, so memberValueAt (…, 0) is the inner object in later
        // tests.
        Variant outer (Variant::Type::Object);
        Variant::setMember (outer.getObjectRef(), "a", inner);
        Variant::setMember (outer.getObjectRef(), "s", "text");
        Variant::setMember (outer.getObjectRef(), "list", list);
        return outer;
    }
}

TEST (Variant, ConstructionFromATagGivesTheDefaultPayload)
{
    EXPECT_TRUE (Variant().isVoid());
    EXPECT_TRUE (Variant (Variant::Type::Void).isVoid());
    EXPECT_FALSE (Variant (Variant::Type::Bool).getBool());
    EXPECT_EQ (Variant (Variant::Type::Int).getInt(), 0);
    EXPECT_EQ (Variant (Variant::Type::Double).getDouble(), 0.0);

    // A String tag starts with a String that has no buffer, which streams as <null> rather than as
    // empty text.
    const Variant text (Variant::Type::String);
    EXPECT_TRUE (text.isString());
    EXPECT_TRUE (text.getStringRef().isNull());
    EXPECT_EQ (streamed (text), "<null>");

    const Variant object (Variant::Type::Object);
    // Object and Array tags start empty but with room for 16 entries.
    EXPECT_EQ (object.getObjectRef().getCount(), 0);
    EXPECT_EQ (object.getObjectRef().getCapacity(), 16);

    const Variant array (Variant::Type::Array);
    EXPECT_EQ (array.getArrayRef().getCount(), 0);
    EXPECT_EQ (array.getArrayRef().getCapacity(), 16);
}

TEST (Variant, TypeTests)
{
    EXPECT_TRUE (Variant (true).isBool());
    EXPECT_TRUE (Variant (3).isInt());
    // isNumber covers Int and Double only; a bool is not a number.
    EXPECT_TRUE (Variant (3).isNumber());
    EXPECT_TRUE (Variant (2.5).isDouble());
    EXPECT_TRUE (Variant (2.5).isNumber());
    EXPECT_FALSE (Variant (true).isNumber());
    EXPECT_TRUE (Variant ("x").isString());
    EXPECT_TRUE (Variant (String ("x")).isString());
    EXPECT_EQ (Variant (Variant::Type::Object).getType(), Variant::Type::Object);
    EXPECT_EQ (static_cast<int32_t> (Variant (Variant::Type::Array).getType()), 6);
}

TEST (Variant, ZeroFilledSlotsAreVoidValues)
{
    Array<Variant> elements;
    // Slots that setSize adds must read as Void, and new members as a null name with a Void value.
    elements.setSize (3);
    EXPECT_TRUE (elements[2].isVoid());

    Array<NamedVariant> members;
    members.setSize (1);
    EXPECT_TRUE (members[0].getName().isNull());
    EXPECT_TRUE (members[0].getValue().isVoid());
}

TEST (Variant, EqualityTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    Variant arrayWithVoid (Variant::Type::Array);
    arrayWithVoid.getArrayRef().add (Variant());

    Variant ab (Variant::Type::Object);
    Variant::setMember (ab.getObjectRef(), "a", 1);
    Variant::setMember (ab.getObjectRef(), "b", 2);
    Variant ba (Variant::Type::Object);
    Variant::setMember (ba.getObjectRef(), "b", 2);
    Variant::setMember (ba.getObjectRef(), "a", 1);

    // Each row states whether a and b compare equal. Equality needs the same tag and a real value:
    // void never equals void, and 1 and 1.0 differ by tag. 0.0 equals -0.0 while NaN equals
    // nothing, and a String without a buffer equals no String. Objects compare member by member in
    // order, and a tag outside the enumeration equals nothing.
    const struct { const char* name; Variant a; Variant b; bool equal; } cases[] = {
        { "void and void", Variant(), Variant(), false },
        { "same bool", true, true, true },
        { "different ints", 1, 2, false },
        { "int and double", 1, 1.0, false },
        { "zero and minus zero", 0.0, -0.0, true },
        { "NaN and NaN", nan, nan, false },
        { "same text", "abc", String ("abc"), true },
        { "text and text without buffer", "abc", Variant (Variant::Type::String), false },
        { "texts without buffer", Variant (Variant::Type::String), Variant (Variant::Type::String), false },
        { "members in another order", ab, ba, false },
        { "equal objects", ab, Variant (ab), true },
        { "empty objects", Variant (Variant::Type::Object), Variant (Variant::Type::Object), true },
        { "array holding void", arrayWithVoid, arrayWithVoid, false },
        { "unknown tags", Variant (static_cast<Variant::Type> (9)), Variant (static_cast<Variant::Type> (9)), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.a == c.b, c.equal) << c.name;
        // != is checked as the exact negation of == for every row.
        EXPECT_EQ (c.a != c.b, ! c.equal) << c.name;
    }

    // Arrays have no same-object shortcut, Objects do.
    EXPECT_FALSE (arrayWithVoid == arrayWithVoid);
    // The same object compares equal to itself even though its void member fails any
    // member-by-member comparison, as the check against a copy shows.
    Variant objectWithVoid (Variant::Type::Object);
    Variant::setMember (objectWithVoid.getObjectRef(), "v", Variant());
    EXPECT_TRUE (objectWithVoid == objectWithVoid);
    EXPECT_FALSE (objectWithVoid == Variant (objectWithVoid));
}

TEST (Variant, LookupsGiveTheSharedVoidVariantForWhatIsMissing)
{
    // Every missing lookup returns a reference to the one shared nullVariant, checked by address,
    // so lookups can be chained without testing for presence.
    const Variant object = nestedObject();
    const Variant& list = object.getMember ("list");

    EXPECT_EQ (list.getElement (1).getInt(), 2);
    // The list holds two elements, so indices -1 and 2 are both out of range.
    EXPECT_EQ (&list.getElement (-1), &Variant::nullVariant);
    EXPECT_EQ (&list.getElement (2), &Variant::nullVariant);
    EXPECT_EQ (&object.getElement (0), &Variant::nullVariant);
    EXPECT_EQ (&object.getMember ("missing"), &Variant::nullVariant);
    EXPECT_EQ (&object.getMember (String()), &Variant::nullVariant);
    EXPECT_EQ (&list.getMember ("a"), &Variant::nullVariant);
    // The result refers to nullVariant, not into the temporary, so its address stays valid after
    // the temporary is gone.
    EXPECT_EQ (&Variant (5).getMember ("a"), &Variant::nullVariant);
    EXPECT_TRUE (Variant::nullVariant.isVoid());
}

TEST (Variant, MemberOperations)
{
    Variant object (Variant::Type::Object);
    Array<NamedVariant>& members = object.getObjectRef();

    Variant::setMember (members, "a", 1);
    Variant::setMember (members, "b", 2);
    // Setting an existing name replaces its value in place: a keeps index 0 and the count stays 2.
    Variant::setMember (members, "a", "replaced");

    ASSERT_EQ (members.getCount(), 2);
    EXPECT_EQ (Variant::memberAt (members, 0).getName().toStdString(), "a");
    EXPECT_EQ (Variant::memberValueAt (members, 0).getString().toStdString(), "replaced");
    EXPECT_EQ (Variant::findMember (members, "b").getInt(), 2);
    EXPECT_TRUE (Variant::hasMember (members, "b"));
    EXPECT_FALSE (Variant::hasMember (members, "c"));
    EXPECT_FALSE (Variant::hasMember (members, String()));

    Variant::removeMember (members, "a");
    Variant::removeMember (members, "missing");
    ASSERT_EQ (members.getCount(), 1);
    EXPECT_EQ (Variant::memberAt (members, 0).getName().toStdString(), "b");

    // A member whose name has no buffer is matched by no lookup.
    members.add (NamedVariant (String(), 7));
    EXPECT_TRUE (Variant::findMember (members, String()).isVoid());
}

TEST (Variant, CopiesAreDeepAndKeepTheCapacity)
{
    // Starts with room for 20 members, so the copy's capacity can be told apart from the default
    // of 16.
    Variant object (Array<NamedVariant> (20));
    for (const char* name : { "x", "y", "z" })
        Variant::setMember (object.getObjectRef(), name, name);

    Variant copy (object);
    EXPECT_EQ (copy.getObjectRef().getCapacity(), 20);
    EXPECT_EQ (copy.getObjectRef().getCount(), 3);
    // The copy's strings share their buffers with the original's, yet replacing a member in the
    // copy leaves the original's member a String.
    EXPECT_TRUE (copy.getMember ("x").getStringRef().sharesBufferWith (object.getMember ("x").getStringRef()));

    Variant::setMember (copy.getObjectRef(), "x", 1);
    EXPECT_TRUE (object.getMember ("x").isString());

    const Variant tree = nestedObject();
    // getObject returns the members by value; changing a nested object inside that copy must not
    // reach the tree.
    Array<NamedVariant> members = tree.getObject();
    Variant::setMember (Variant::memberValueAt (members, 0).getObjectRef(), "b", 99);
    EXPECT_EQ (tree.getMember ("a").getMember ("b").getInt(), 1);
}

TEST (Variant, TypedAssignmentsReplaceTheTagAndPayload)
{
    // Each assignment replaces both the tag and the payload, starting from an Object and ending
    // with an Array.
    Variant value = nestedObject();
    value = 2.5;
    EXPECT_TRUE (value.isDouble());
    value = "text";
    EXPECT_EQ (value.getString().toStdString(), "text");
    value = String ("other");
    EXPECT_EQ (value.getString().toStdString(), "other");
    value = false;
    EXPECT_TRUE (value.isBool());
    value = 4;
    EXPECT_EQ (value.getInt(), 4);

    Array<Variant> elements;
    elements.add (1);
    value = elements;
    EXPECT_TRUE (value.isArray());
    EXPECT_EQ (value.getArrayRef().getCount(), 1);
}

TEST (Variant, ObjectAssignmentKeepsTheStorageAndRaisesItWhenTooSmall)
{
    Array<NamedVariant> many;
    for (int i = 0; i < 20; ++i)
        many.add (NamedVariant (String::plusNumber ("m", i), i));

    Variant object (Variant::Type::Object);
    // Assigning 20 members to an Object with room for 16 raises its capacity to 31. Assigning a
    // single member afterwards keeps that capacity and does not shrink it.
    object = many;
    EXPECT_EQ (object.getObjectRef().getCount(), 20);
    EXPECT_EQ (object.getObjectRef().getCapacity(), 31);

    Array<NamedVariant> few;
    few.add (NamedVariant ("only", 1));
    object = few;
    EXPECT_EQ (object.getObjectRef().getCount(), 1);
    EXPECT_EQ (object.getObjectRef().getCapacity(), 31);
}

TEST (Variant, AssigningItselfOrItsOwnPayloadChangesNothing)
{
    Variant object = nestedObject();
    const Variant before (object);

    Variant& same = object;
    // Assigning a value to itself, or to its own members array or string, must leave the contents
    // as they were, compared against the copy taken before.
    object = same;
    EXPECT_TRUE (Variant::objectsEqual (object.getObjectRef(), before.getObjectRef()));

    object = object.getObjectRef();
    EXPECT_TRUE (Variant::objectsEqual (object.getObjectRef(), before.getObjectRef()));

    Variant text ("abc");
    text = text.getStringRef();
    EXPECT_EQ (text.getString().toStdString(), "abc");
}

// The payload is released before the copy is made on a literal reading; these would read
// freed memory then.
TEST (Variant, AssigningAValueFromInsideItsOwnPayloadCopiesItFirst)
{
    Variant fromMember = nestedObject();
    // Each case assigns a Variant, members array, elements array or String found inside the
    // target's own payload, then reads the result to show it survived.
    fromMember = fromMember.getMember ("a");
    EXPECT_EQ (fromMember.getMember ("b").getInt(), 1);

    Variant fromElement = nestedObject().getMember ("list");
    fromElement = fromElement.getElement (1);
    EXPECT_EQ (fromElement.getInt(), 2);

    Variant fromMembers = nestedObject();
    fromMembers = fromMembers.getMember ("a").getObjectRef();
    EXPECT_EQ (fromMembers.getMember ("b").getInt(), 1);
    EXPECT_EQ (fromMembers.getObjectRef().getCount(), 1);

    Variant fromElements (Variant::Type::Array);
    fromElements.getArrayRef().add (nestedObject().getMember ("list"));
    fromElements = fromElements.getElement (0).getArrayRef();
    EXPECT_EQ (fromElements.getArrayRef().getCount(), 2);

    Variant fromText = nestedObject();
    fromText = fromText.getMember ("s").getStringRef();
    EXPECT_EQ (fromText.getString().toStdString(), "text");

    // And the other way: a member takes a copy of the tree that holds it.
    Variant holder = nestedObject();
    // Member 0 is a, and it receives a copy of the whole tree, so holder.a.a.b is the old a.b,
    // which is 1.
    Variant::memberValueAt (holder.getObjectRef(), 0) = holder;
    EXPECT_EQ (holder.getMember ("a").getMember ("a").getMember ("b").getInt(), 1);

    Variant repeated = nestedObject();
    // setMember takes a value read from the same members array it is about to change.
    Variant::setMember (repeated.getObjectRef(), "s", repeated.getMember ("a"));
    EXPECT_EQ (repeated.getMember ("s").getMember ("b").getInt(), 1);
}

TEST (Variant, MovingTakesThePayloadAndLeavesTheSourceVoid)
{
    Variant source = nestedObject();
    const auto* members = &source.getObjectRef();
    Variant moved (std::move (source));
    // The moved Variant owns the very same members array, compared by address, so no copy was
    // made.
    EXPECT_EQ (&moved.getObjectRef(), members);
    EXPECT_TRUE (source.isVoid());

    Variant target (3);
    target = std::move (moved);
    EXPECT_EQ (&target.getObjectRef(), members);
    EXPECT_TRUE (moved.isVoid());

    // A value from inside the target's own payload is taken out before the payload goes.
    target = std::move (Variant::memberValueAt (target.getObjectRef(), 0));
    EXPECT_EQ (target.getMember ("b").getInt(), 1);

    Variant self = nestedObject();
    Variant& alias = self;
    self = std::move (alias);
    EXPECT_EQ (self.getMember ("a").getMember ("b").getInt(), 1);
}

TEST (Variant, ToStringTable)
{
    // Doubles print as 0 for zero, with six decimals for 0.25, and in exponent form for 1e6 and
    // 1e-6. Object and Array print placeholders, and an unknown tag prints a fixed notice.
    const struct { Variant value; std::string text; } cases[] = {
        { Variant(), "<var::null>" },
        { true, "true" },
        { false, "false" },
        { -12, "-12" },
        { 0.0, "0" },
        { 0.25, "0.250000" },
        { 1e6, "1.000000e+06" },
        { 1e-6, "1.000000e-06" },
        { "text", "text" },
        { Variant (Variant::Type::Object), "<var::Object>" },
        { Variant (Variant::Type::Array), "<var::Array>" },
        { Variant (static_cast<Variant::Type> (9)), "<Unsupported Variant type>" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.value.toString().toStdString(), c.text);
        EXPECT_EQ (streamed (c.value), c.text);
    }

    // toString of a String without a buffer gives that null String back, while streaming it writes
    // <null>, as the default-payload test shows.
    EXPECT_TRUE (Variant (Variant::Type::String).toString().isNull());
}

TEST (NamedVariant, EqualityNeedsANamedOther)
{
    const NamedVariant a ("a", 1);
    EXPECT_TRUE (a == NamedVariant ("a", 1));
    EXPECT_TRUE (a != NamedVariant ("a", 2));
    EXPECT_TRUE (a != NamedVariant ("b", 1));
    // A member without a name equals nothing, not even another nameless member with the same
    // value.
    EXPECT_FALSE (a == NamedVariant (String(), 1));
    EXPECT_FALSE (NamedVariant (String(), 1) == NamedVariant (String(), 1));
}

TEST (NamedVariant, AssignmentAndSetters)
{
    NamedVariant member ("a", 1);
    member = NamedVariant ("b", "text");
    EXPECT_EQ (member.getName().toStdString(), "b");
    EXPECT_EQ (member.getValue().getString().toStdString(), "text");

    member.setName ("c");
    // setValue returns a reference to the stored value itself, not to a copy.
    Variant& value = member.setValue (2.5);
    EXPECT_EQ (&value, &member.getValue());
    EXPECT_EQ (member.getName().toStdString(), "c");
    EXPECT_EQ (member.getValue().getDouble(), 2.5);
}
