#pragma once

/**
    Readies FFTW's planners once per process before the first plan: other plug-ins in the host
    may plan at the same time as we do, and the libraries holding the planners' state stay
    loaded when the host unloads us (ResidentLibrary).
*/
class FFTWPlanner
{
public:
    static void prepareFloat();
    static void prepareDouble();
};
