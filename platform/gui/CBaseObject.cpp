/*
 * Supplies the base notify, which handles no message, and compares messages by address, then by
 * text.
 */
#include "platform/gui/CBaseObject.h"

#include <cstring>

namespace VSTGUI
{
CMessageResult CBaseObject::notify (CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}

bool isSameMessage (IdStringPtr a, IdStringPtr b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp (a, b) == 0);
}

} // namespace VSTGUI
