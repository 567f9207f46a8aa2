#include "platform/fft/FFTWPlanner.h"

#include "platform/system/ResidentLibrary.h"

#include <fftw3.h>

#include <mutex>

namespace
{
void prepare (std::once_flag& once, void (*makeThreadSafe)(), const void* planner)
{
    std::call_once (once, [&] {
        makeThreadSafe();
        // The thread library's hooks now live in the planner: neither may be unloaded.
        ResidentLibrary::keep (reinterpret_cast<const void*> (makeThreadSafe));
        ResidentLibrary::keep (planner);
    });
}
}

void FFTWPlanner::prepareFloat()
{
    static std::once_flag once;
    prepare (once, fftwf_make_planner_thread_safe, reinterpret_cast<const void*> (&fftwf_plan_dft_1d));
}

void FFTWPlanner::prepareDouble()
{
    static std::once_flag once;
    prepare (once, fftw_make_planner_thread_safe, reinterpret_cast<const void*> (&fftw_plan_dft_1d));
}
