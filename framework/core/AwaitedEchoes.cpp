#include "framework/core/AwaitedEchoes.h"

#include <algorithm>

AwaitedEchoes::AwaitedEchoes (int size)
    : count (std::max (size, 0)),
      awaited (std::make_unique<Awaited[]> (static_cast<size_t> (count)))
{
}

void AwaitedEchoes::expect (int index, float value) noexcept
{
    if (index < 0 || index >= count)
        return;
    Awaited& values = awaited[index];
    // The same value set again sends nothing new back.
    if (values.size > 0 && values.at (values.size - 1) == value)
        return;
    if (values.size == depth)
    {
        values.oldest = (values.oldest + 1) % depth;
        --values.size;
    }
    values.at (values.size++) = value;
}

bool AwaitedEchoes::isEcho (int index, float value) noexcept
{
    if (index < 0 || index >= count)
        return false;
    Awaited& values = awaited[index];
    // The oldest first: a value set twice comes back twice, the first time as the earlier one.
    for (int position = 0; position < values.size; ++position)
    {
        if (values.at (position) == value)
        {
            values.oldest = (values.oldest + position + 1) % depth;
            values.size -= position + 1;
            return true;
        }
    }
    values.size = 0;
    return false;
}

void AwaitedEchoes::forget (int index) noexcept
{
    if (index >= 0 && index < count)
        awaited[index].size = 0;
}
