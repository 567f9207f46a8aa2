#pragma once

#include <complex>

/**
    The steps of a factorisation that decide which zeros and poles of a transfer function share
    a section. A root is real when its imaginary part is exactly 0 (the root finder writes real
    roots that way); conjugate pairs stand next to each other.
*/

/** How sortRootsByMagnitude orders roots; any other mode keeps the order found. */
enum RootOrder : int
{
    ascendingRootOrder = 0,
    descendingRootOrder = 1
};

/** Sorts by magnitude with neighbour swaps (a stable sort, so conjugates stay together). */
void sortRootsByMagnitude(std::complex<float>* roots, int count, int mode);

/**
    Fills map[0 .. mapSize) with the pole index each zero is paired with, −1 for none (entries
    from zeroCount on are always −1).

    Strategy 0 keeps complex zeros with poles of one kind; strategy 1 walks the unpaired poles
    in order. Under both, zeros left over take the first unpaired pole.
*/
void pairZerosWithPoles(int strategy, const std::complex<float>* zeros, int zeroCount,
                        const std::complex<float>* poles, int poleCount, int* map, int mapSize);
