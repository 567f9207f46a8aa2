/*
 * Makes FFTW's float and double planners thread-safe, each at most once per process under its own
 * call_once flag, and hands ResidentLibrary an address from each library so those libraries stay
 * loaded.
 */
#include "platform/fft/FFTWPlanner.h"

#include "platform/system/ResidentLibrary.h"

#include <fftw3.h>

#include <mutex>

void FFTWPlanner::prepareFloat()
{
    static std::once_flag once;
    std::call_once (once, [] {
        fftwf_make_planner_thread_safe();
        // The thread library's hooks now live in the planner: neither may be unloaded.
        ResidentLibrary::keep (reinterpret_cast<const void*> (&fftwf_make_planner_thread_safe));
        ResidentLibrary::keep (reinterpret_cast<const void*> (&fftwf_plan_dft_1d));
    });
}

void FFTWPlanner::prepareDouble()
{
    // A flag separate from prepareFloat's, so readying one precision never readies the other.
    static std::once_flag once;
    std::call_once (once, [] {
        fftw_make_planner_thread_safe();
        ResidentLibrary::keep (reinterpret_cast<const void*> (&fftw_make_planner_thread_safe));
        ResidentLibrary::keep (reinterpret_cast<const void*> (&fftw_plan_dft_1d));
    });
}
