#pragma once

#include <cstdint>

/**
    Flush-to-zero for results and denormals-are-zero for operands while a block is processed:
    denormal filter and reverb tails would otherwise cost many times the normal speed. The
    caller's floating-point control state is saved on entry and restored on exit.
*/
class DenormalsOffScope
{
public:
    DenormalsOffScope() noexcept;
    ~DenormalsOffScope();

    DenormalsOffScope (const DenormalsOffScope&) = delete;
    DenormalsOffScope& operator= (const DenormalsOffScope&) = delete;

private:
    uint32_t savedControl = 0;
};
