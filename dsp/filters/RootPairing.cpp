/*
 * Orders roots by magnitude and gives each zero a pole index for the sections of a factorisation.
 * Pairing sets the map to −1, runs one strategy (byKind or inPoleOrder), then runs leftovers,
 * which gives each zero still unpaired the first unused pole. poleUsed, shared by all passes,
 * keeps each pole to one zero. Both strategies treat a complex zero at i and the zero at i + 1 as
 * one conjugate pair.
 */
#include "dsp/filters/RootPairing.h"

#include <utility>

namespace
{
bool isReal(std::complex<float> root) noexcept { return root.imag() == 0.0f; }

class Pairing
{
public:
    // Poles past maximumPoles, the size of poleUsed, are ignored.
    Pairing(const std::complex<float>* zerosToPair, int numZeros,
            const std::complex<float>* polesToPair, int numPoles, int* pairingMap, int mapSize)
        : zeros(zerosToPair), zeroCount(numZeros), poles(polesToPair),
          poleCount(numPoles < maximumPoles ? numPoles : maximumPoles), map(pairingMap)
    {
        for (int i = 0; i < mapSize; ++i)
            map[i] = -1;
    }

    // A complex zero takes the first two adjacent unused poles of one kind. A real zero that is
    // not last takes the first unused pole that is real; it takes a complex pole instead when the
    // next zero is an unpaired real one, which then takes the pole after it. A last real zero
    // takes only a real pole.
    void byKind()
    {
        for (int i = 0; i < zeroCount; ++i)
        {
            // A real zero may have been taken along by the one before it; pairing it again
            // would orphan its pole and leave a later zero without one.
            if (map[i] >= 0)
                continue;
            if (!isReal(zeros[i]))
            {
                for (int j = 0; j + 1 < poleCount; ++j)
                {
                    if (poleUsed[j] || poleUsed[j + 1] || isReal(poles[j]) != isReal(poles[j + 1]))
                        continue;
                    pair(i, j);
                    pair(i + 1, j + 1);
                    break;
                }
                ++i;   // the conjugate went with it
            }
            else if (i + 1 < zeroCount)
            {
                for (int j = 0; j < poleCount; ++j)
                {
                    if (poleUsed[j])
                        continue;
                    if (isReal(poles[j]))
                    {
                        pair(i, j);
                        break;
                    }
                    if (isReal(zeros[i + 1]) && map[i + 1] < 0 && j + 1 < poleCount)
                    {
                        pair(i, j);
                        pair(i + 1, j + 1);
                        break;
                    }
                }
            }
            else
            {
                for (int j = 0; j < poleCount; ++j)
                {
                    if (!poleUsed[j] && isReal(poles[j]))
                    {
                        pair(i, j);
                        break;
                    }
                }
            }
        }
    }

    // c is the first unused pole of any kind. A complex zero takes c and c + 1 if c is complex;
    // otherwise c and the next unused real pole after it; otherwise the first unused complex pole
    // and its partner. A real zero meeting a complex c shares c and c + 1 with the next unpaired
    // real zero, or stays unpaired.
    void inPoleOrder()
    {
        for (int i = 0; i < zeroCount; ++i)
        {
            if (map[i] >= 0)
                continue;
            const int c = nextUnusedPole(0, false, false);
            if (c < 0)
                continue;

            if (!isReal(zeros[i]))
            {
                if (!isReal(poles[c]))
                {
                    pair(i, c);
                    pair(i + 1, c + 1);
                }
                else if (const int r = nextUnusedPole(c + 1, true, false); r >= 0)
                {
                    pair(i, c);
                    pair(i + 1, r);
                }
                else if (const int p = nextUnusedPole(0, false, true); p >= 0)
                {
                    pair(i, p);
                    pair(i + 1, p + 1);
                }
                ++i;   // the conjugate went with it
            }
            else if (isReal(poles[c]))
            {
                pair(i, c);
            }
            else
            {
                for (int r = i + 1; r < zeroCount; ++r)
                {
                    if (map[r] < 0 && isReal(zeros[r]))
                    {
                        pair(i, c);
                        pair(r, c + 1);
                        break;
                    }
                }
            }
        }
    }

    // Any zero still unpaired takes the first unused pole, whatever its kind.
    void leftovers()
    {
        for (int i = 0; i < zeroCount; ++i)
            if (map[i] < 0)
                if (const int j = nextUnusedPole(0, false, false); j >= 0)
                    pair(i, j);
    }

private:
    static constexpr int maximumPoles = 64;

    /** The first unused pole from index 'from' on; only real ones, or only complex ones. */
    int nextUnusedPole(int from, bool realOnly, bool complexOnly) const
    {
        for (int j = from; j < poleCount; ++j)
        {
            if (poleUsed[j])
                continue;
            if ((realOnly && !isReal(poles[j])) || (complexOnly && isReal(poles[j])))
                continue;
            return j;
        }
        return -1;
    }

    // Indices past either count are ignored, so a partner beyond the last zero or pole pairs
    // nothing.
    void pair(int zero, int pole)
    {
        if (zero >= zeroCount || pole >= poleCount)
            return;
        map[zero] = pole;
        poleUsed[pole] = true;
    }

    const std::complex<float>* zeros;
    int zeroCount;
    const std::complex<float>* poles;
    int poleCount;
    int* map;
    bool poleUsed[maximumPoles] = {};
};
} // namespace

void sortRootsByMagnitude(std::complex<float>* roots, int count, int mode)
{
    if (mode != ascendingRootOrder && mode != descendingRootOrder)
        return;

    // Repeats neighbour-swap passes until one makes no swap; the strict comparison never swaps
    // equal magnitudes. Ascending |3|, |1|, |2|: the first pass gives 1, 2, 3 and the second swaps
    // nothing.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i)
        {
            const float here = std::abs(roots[i]);
            const float next = std::abs(roots[i + 1]);
            if (mode == ascendingRootOrder ? next < here : next > here)
            {
                std::swap(roots[i], roots[i + 1]);
                swapped = true;
            }
        }
    }
}

void pairZerosWithPoles(int strategy, const std::complex<float>* zeros, int zeroCount,
                        const std::complex<float>* poles, int poleCount, int* map, int mapSize)
{
    // Capping zeroCount keeps every map write below mapSize; a strategy other than 0 or 1 leaves
    // only the leftovers pass.
    if (zeroCount > mapSize)
        zeroCount = mapSize;

    Pairing pairing(zeros, zeroCount, poles, poleCount, map, mapSize);
    if (strategy == 0)
        pairing.byKind();
    else if (strategy == 1)
        pairing.inPoleOrder();
    pairing.leftovers();
}
