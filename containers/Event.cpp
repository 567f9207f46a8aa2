#include "containers/Event.h"

Event::Event(int typeToUse, const char* nameToUse, EventDataContainer* dataToUse)
    : type(typeToUse), data(dataToUse), name(nameToUse)
{
    if (data != nullptr)
        data->takeReference();
}

Event::Event(const Event& other)
    : Event(other.type, other.name, other.data)
{
}

Event& Event::operator=(const Event& other)
{
    // Take the new reference before dropping the old one, so assigning an event to a copy of
    // itself never frees the shared box.
    if (other.data != nullptr)
        other.data->takeReference();
    if (data != nullptr)
        data->dropReference();

    type = other.type;
    data = other.data;
    name = other.name;
    return *this;
}

Event::~Event()
{
    if (data != nullptr)
        data->dropReference();
}
