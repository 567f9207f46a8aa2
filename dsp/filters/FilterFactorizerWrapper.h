#pragma once

#include "containers/Uncopyable.h"
#include "dsp/delay/ConcurrentObject.h"
#include "dsp/delay/CrossfadeCurve.h"
#include "dsp/filters/FixedOrderPolynomial.h"
#include "dsp/filters/PolynomialRoots.h"
#include "dsp/filters/RootPairing.h"
#include "dsp/filters/SectionPolynomial.h"
#include "dsp/filters/TBaseFilter.h"
#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TZeroOrderFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>

/**
    Runs an IIR filter of order N as a cascade of first- and second-order sections, found by
    factorising the filter's analog prototype; a cascade stays accurate in single precision
    where the direct form of the whole filter does not (low frequencies, high rates).

    A redesign (after setSampleRate) is built on the audio thread, at the start of the next
    process() call, from spare section objects: no allocation. The new cascade takes over the
    old one's histories; when the roots moved by the threshold or more, or paired differently,
    the old cascade is crossfaded into the new one over 10 ms.

    @code
    FilterFactorizerWrapper<float, SpeakerResonanceFilter<float>, 4> resonance(
        std::make_unique<SpeakerResonanceFilter<float>>(44100.0f), 1, 0, 0, 1, 1000.0f, false);
    resonance.process(block, block, numSamples);            // audio thread
    resonance.setSampleRate(48000.0f);                     // main thread
    @endcode

    F provides getSampleRate(), setSampleRate(), getAnalogNumerator() and
    getAnalogDenominator() for a prototype of order N.
*/
template <typename T, typename F, int N>
class FilterFactorizerWrapper : private Uncopyable
{
    static_assert(F::order == N, "the cascade holds the sections of an order-N prototype");

public:
    /**
        Takes ownership of the filter and factorises its prototype into the first cascade.

        @param pairing        the pairing strategy, 0 or 1 (see pairZerosWithPoles())
        @param rootSorting    the order of the roots (see RootOrder)
        @param historyMode    1: a redesign starts from cleared histories; 2: carries them over
                              but clears the new cascade when a crossfade starts; others:
                              carries them over
        @param fadeMode       0: never crossfade; 2: along g / (9 − 8g); others: linear
        @param moveThreshold  the change of a root's magnitude (in s units) that crossfades
        @param unusedFlag     accepted so that callers keep their argument list; no effect
    */
    FilterFactorizerWrapper(std::unique_ptr<F> filterToOwn, int pairing, int rootSorting,
                            int historyMode, int fadeMode, float moveThreshold, [[maybe_unused]] bool unusedFlag)
        : filter(std::move(filterToOwn)),
          pairingStrategy(pairing),
          rootOrder(rootSorting),
          stateMode(historyMode),
          crossfadeMode(fadeMode),
          rootMoveThreshold(moveThreshold),
          mainCrossfadeLength(lengthFor(filter->getSampleRate(), crossfadeMilliseconds)),
          reciprocalRate(1.0f / filter->getSampleRate()),
          designRecords(makeRecord())
    {
        for (int i = 0; i < mapSize; ++i)
            pairingMap[i] = previousPairingMap[i] = -1;
        crossfadeLength = mainCrossfadeLength;
        factorize();
    }

    virtual ~FilterFactorizerWrapper() = default;

    /**
        Main thread: gives the filter the new rate and posts the redesign, which the next
        process() call picks up. The crossfade keeps its duration in milliseconds. May run
        while the audio thread processes: the posted record is all the two threads share.
        A rate that is not positive and finite is ignored, as by the delay lines.
    */
    void setSampleRate(float rate)
    {
        if (!(rate > 0.0f) || !std::isfinite(rate))
            return;
        double milliseconds = static_cast<double>(reciprocalRate)
                              * static_cast<double>(mainCrossfadeLength) * 1000.0;
        if (!(milliseconds > 0.0) || !std::isfinite(milliseconds))
            milliseconds = crossfadeMilliseconds;
        filter->setSampleRate(rate);
        mainCrossfadeLength = lengthFor(rate, milliseconds);
        reciprocalRate = 1.0f / rate;
        designRecords.post(makeRecord());
    }

    /** Audio thread; input and output may be the same buffer. */
    void process(const T* input, T* output, int count)
    {
        ++changes;
        adoptDesign();

        if (count <= 0)
            return;
        if (crossfading)
            processCrossfade(input, output, count);
        else
            processCascade(input, output, count);
    }

    /**
        Audio thread, for a caller that runs the active cascade's sections itself (several
        cascades side by side, say): adopts a posted design as process() does at the start of
        a block. True when the active cascade alone is heard, as getActiveCascade() gives it;
        otherwise (a crossfade, or a design without sections) process() runs this block.
    */
    bool prepareBlock()
    {
        adoptDesign();
        return !crossfading && activeCount > 0;
    }

    /** Audio thread: the sections of the cascade heard, getActiveSectionCount() of them. */
    TBaseFilter<T>* const* getActiveCascade() noexcept { return active.data(); }

    /** Clears the histories of every section of both cascades; a crossfade goes on. */
    void resetSections()
    {
        ++changes;
        for (int i = 0; i < activeCount; ++i)
            active[i]->resetState();
        for (int i = 0; i < otherCount; ++i)
            other[i]->resetState();
    }

    /** Main thread: the filter that holds the prototype and the rate. */
    F& getFilter() noexcept { return *filter; }

    /** Audio thread (or while it does not run): the cascade heard. */
    int getActiveSectionCount() const noexcept { return activeCount; }
    /** Audio thread: moves on whenever the cascade heard or its histories may have changed other
        than through getActiveCascade(), so that a caller can tell when a copy of them is stale. */
    unsigned getChangeCount() const noexcept { return changes; }
    const TBaseFilter<T>& getActiveSection(int index) const noexcept { return *active[index]; }
    bool isCrossfading() const noexcept { return crossfading; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }

private:
    static constexpr int firstOrderPoolSize = 2 * N;
    static constexpr int secondOrderPoolSize = N;
    static constexpr int mapSize = N;
    static constexpr double crossfadeMilliseconds = 10.0;

    /**
        What the audio thread needs for a redesign, posted by the main thread as one record:
        the prototype, the rate to design at and the crossfade length at that rate. The audio
        thread reads nothing else the main thread writes.
    */
    struct DesignRecord
    {
        T numerator[N + 1] = {};
        T denominator[N + 1] = {};
        float sampleRate = 0.0f;
        int crossfadeLength = 1;
    };

    struct Roots
    {
        std::complex<float> values[N];
        int count = 0;
    };

    DesignRecord makeRecord() const
    {
        DesignRecord record;
        for (int i = 0; i <= N; ++i)
        {
            record.numerator[i] = filter->getAnalogNumerator()[i];
            record.denominator[i] = filter->getAnalogDenominator()[i];
        }
        record.sampleRate = filter->getSampleRate();
        record.crossfadeLength = mainCrossfadeLength;
        return record;
    }

    /** ceil(rate × milliseconds / 1000) samples, at least 1; nonsense rates give 1. */
    static int lengthFor(double rate, double milliseconds)
    {
        const double samples = std::ceil(rate * milliseconds / 1000.0);
        if (!(samples >= 1.0))
            return 1;
        return samples > 16777216.0 ? 16777216 : static_cast<int>(samples);
    }

    /** Records posted during a crossfade wait for its end; only the latest is taken then. */
    void adoptDesign()
    {
        if (!crossfading && designRecords.adopt())
        {
            ++changes;
            update();
        }
    }

    //==============================================================================
    void factorize() { design(false); }
    void update() { design(true); }

    /** Builds a cascade from the record in use into the other slots and makes it active. */
    void design(bool isUpdate)
    {
        const DesignRecord& record = designRecords.current();
        if (isUpdate)
            crossfadeLength = record.crossfadeLength;

        numerator.setCoefficients(record.numerator);
        denominator.setCoefficients(record.denominator);
        const T numeratorLead = numerator.getLeadingCoefficient();
        const T denominatorLead = denominator.getLeadingCoefficient();
        const int denominatorDegree = denominator.getDegree();

        const Roots zeros = findRoots(numerator);
        const Roots poles = findRoots(denominator);

        const float zeroMove = storeMagnitudes(zeros, zeroMagnitudes);
        const float poleMove = storeMagnitudes(poles, poleMagnitudes);
        if (isUpdate && crossfadeMode != 0 && (zeroMove >= rootMoveThreshold || poleMove >= rootMoveThreshold))
            crossfading = true;

        for (int i = 0; i < mapSize; ++i)
            previousPairingMap[i] = pairingMap[i];
        pairZerosWithPoles(pairingStrategy, zeros.values, zeros.count, poles.values, poles.count,
                           pairingMap, mapSize);
        if (isUpdate && crossfadeMode != 0 && pairingChanged())
            crossfading = true;

        SectionPolynomial sections[N];
        const int sectionCount = buildSectionPolynomials(zeros.values, zeros.count, poles.values,
                                                         poles.count, pairingMap, sections, N);
        placeSections(sections, sectionCount);
        spreadGain(numeratorLead, denominatorLead, denominatorDegree);
        for (int i = 0; i < otherCount; ++i)
            other[i]->designDigital(record.sampleRate);

        if (isUpdate && stateMode != 1)
            carryOverHistories();

        // Histories that ran away (a non-finite input or design) would sound on for ever: such
        // a section starts the new design from silence instead.
        for (int i = 0; i < otherCount; ++i)
            if (!other[i]->hasFiniteState())
                other[i]->resetState();

        std::swap(active, other);
        std::swap(activeCount, otherCount);

        if (activeCount == 0)
            gainSection.setGain(ratioOrZero(record.numerator[0], record.denominator[0]));
    }

    Roots findRoots(FixedOrderPolynomial<T, N>& polynomial) const
    {
        Roots roots;
        const PolynomialRoots found = polynomialRoots(polynomial.data(), N);
        roots.count = found.getCount();
        for (int i = 0; i < roots.count; ++i)
            roots.values[i] = found.get(i);
        sortRootsByMagnitude(roots.values, roots.count, rootOrder);
        return roots;
    }

    /** Stores the roots' magnitudes and returns the largest change. */
    static float storeMagnitudes(const Roots& roots, float* magnitudes)
    {
        float largest = 0.0f;
        for (int i = 0; i < roots.count; ++i)
        {
            const float magnitude = std::abs(roots.values[i]);
            const float change = std::fabs(magnitudes[i] - magnitude);
            if (change > largest)
                largest = change;
            magnitudes[i] = magnitude;
        }
        return largest;
    }

    bool pairingChanged() const
    {
        for (int i = 0; i < mapSize; ++i)
            if (pairingMap[i] != previousPairingMap[i])
                return true;
        return false;
    }

    /** Puts each section into a spare pool object of its order, in section order. */
    void placeSections(const SectionPolynomial* sections, int count)
    {
        otherCount = 0;
        for (int s = 0; s < count; ++s)
        {
            TBaseFilter<T>* object = spareSection(sections[s].order);
            if (object == nullptr)
                continue;

            object->clear();
            object->resetState();
            for (int i = 0; i <= object->order; ++i)
            {
                object->analogNumerator.data[i] = sections[s].numerator[i];
                object->analogDenominator.data[i] = sections[s].denominator[i];
            }
            other[otherCount++] = object;
        }
    }

    /** The first pool object of that order in neither the active cascade nor the new one. */
    TBaseFilter<T>* spareSection(int order)
    {
        const auto isSpare = [this](const TBaseFilter<T>* candidate)
        {
            for (int i = 0; i < activeCount; ++i)
                if (active[i] == candidate)
                    return false;
            for (int i = 0; i < otherCount; ++i)
                if (other[i] == candidate)
                    return false;
            return true;
        };

        if (order == 2)
        {
            for (auto& candidate : secondOrderPool)
                if (isSpare(&candidate))
                    return &candidate;
        }
        else
        {
            for (auto& candidate : firstOrderPool)
                if (isSpare(&candidate))
                    return &candidate;
        }
        return nullptr;
    }

    /**
        Normalises each section by its gain estimate, then spreads the gain the prototype still
        needs evenly over the sections (base^order each), so that the cascade's gain equals the
        prototype's and no section amplifies much more than another.
    */
    void spreadGain(T numeratorLead, T denominatorLead, int denominatorDegree)
    {
        if (otherCount == 0)
            return;

        T sectionLeads = T(1);
        for (int s = 0; s < otherCount; ++s)
        {
            TBaseFilter<T>& section = *other[s];
            const T estimate = section.gainEstimate();
            if (estimate != T(0) && std::isfinite(estimate))
                for (int i = 0; i <= section.order; ++i)
                    section.analogNumerator.data[i] /= estimate;

            sectionLeads *= ratioOrZero(leadingCoefficient(section.analogNumerator.data, section.order),
                                        leadingCoefficient(section.analogDenominator.data, section.order));
        }

        T k = ratioOrZero(ratioOrZero(numeratorLead, denominatorLead), sectionLeads);
        const T base = denominatorDegree > 0 ? std::pow(std::fabs(k), T(1) / T(denominatorDegree)) : T(1);
        for (int s = 0; s < otherCount; ++s)
        {
            TBaseFilter<T>& section = *other[s];
            T factor = std::pow(base, T(section.order));
            if (s == 0 && k < T(0))
                factor = -factor;
            for (int i = 0; i <= section.order; ++i)
                section.analogNumerator.data[i] *= factor;
        }
    }

    static T leadingCoefficient(const T* coefficients, int order)
    {
        while (order > 0 && coefficients[order] == T(0))
            --order;
        return coefficients[order];
    }

    /** a / b, or 0 where that is not a finite number (a zero divisor). */
    static T ratioOrZero(T a, T b)
    {
        const T ratio = b != T(0) ? a / b : T(0);
        return std::isfinite(ratio) ? ratio : T(0);
    }

    //==============================================================================
    /**
        Gives the new sections the histories of the old ones so that the signal runs on without
        a jump. Sections of equal order copy; an old second-order section is split over two new
        first-order ones; two old first-order ones join into a new second-order one.
    */
    void carryOverHistories()
    {
        bool newMatched[N] = {};
        bool oldUsed[N] = {};
        // Each restart follows a match or moves a section one place on, so this bound holds.
        for (int pass = 0; pass < 4 * N * N; ++pass)
            if (!matchHistories(newMatched, oldUsed))
                return;
    }

    /** One matching pass; true when it reordered the new cascade and must start again. */
    bool matchHistories(bool* newMatched, bool* oldUsed)
    {
        for (int i = 0; i < otherCount; ++i)
        {
            if (newMatched[i])
                continue;
            const int j = unusedOld(oldUsed, 0, 0);
            if (j < 0)
                return false;

            TBaseFilter<T>& fresh = *other[i];
            TBaseFilter<T>& old = *active[j];
            if (fresh.order == old.order)
            {
                fresh.copyState(old);
                newMatched[i] = oldUsed[j] = true;
            }
            else if (old.order == 2)
            {
                const int k = unmatchedNew(newMatched, i + 1, 1);
                if (k < 0)
                    continue;
                splitHistories(old, fresh, *other[k]);
                newMatched[i] = newMatched[k] = oldUsed[j] = true;
                if (k != i + 1)
                {
                    moveNew(k, i + 1, newMatched);
                    return true;
                }
            }
            else
            {
                if (const int k = unusedOld(oldUsed, j + 1, 1); k >= 0)
                {
                    setHistory(fresh.inputHistory, old.inputHistory);
                    setHistory(fresh.outputHistory, active[k]->outputHistory);
                    newMatched[i] = oldUsed[j] = oldUsed[k] = true;
                    continue;
                }
                if (const int q = unusedOld(oldUsed, j, 2); q >= 0)
                {
                    fresh.copyState(*active[q]);
                    newMatched[i] = oldUsed[q] = true;
                }
                if (i + 1 < otherCount && other[i + 1]->order != fresh.order)
                {
                    std::swap(other[i], other[i + 1]);
                    std::swap(newMatched[i], newMatched[i + 1]);
                    return true;
                }
            }
        }
        return false;
    }

    /** The first old section from 'from' on not yet used, of the order (0: any). */
    int unusedOld(const bool* oldUsed, int from, int order) const
    {
        for (int j = from; j < activeCount; ++j)
            if (!oldUsed[j] && (order == 0 || active[j]->order == order))
                return j;
        return -1;
    }

    int unmatchedNew(const bool* newMatched, int from, int order) const
    {
        for (int k = from; k < otherCount; ++k)
            if (!newMatched[k] && other[k]->order == order)
                return k;
        return -1;
    }

    /** Moves new section 'from' to 'to' (to < from); the sections between shift back by one. */
    void moveNew(int from, int to, bool* newMatched)
    {
        TBaseFilter<T>* moved = other[from];
        const bool matched = newMatched[from];
        for (int p = from; p > to; --p)
        {
            other[p] = other[p - 1];
            newMatched[p] = newMatched[p - 1];
        }
        other[to] = moved;
        newMatched[to] = matched;
    }

    /**
        Splits an old second-order section's histories over two new first-order ones: the first
        takes the input history, the second the output history, and the signal between them
        (w) is what makes both first-order recursions hold for the last two samples.
    */
    static void splitHistories(const TBaseFilter<T>& old, TBaseFilter<T>& first, TBaseFilter<T>& second)
    {
        const T x1 = old.inputHistory.data[1], x2 = old.inputHistory.data[2];
        const T y1 = old.outputHistory.data[1], y2 = old.outputHistory.data[2];
        const T b0 = first.digitalNumerator.data[0], b1 = first.digitalNumerator.data[1];
        const T a1 = first.digitalDenominator.data[1];
        const T c0 = second.digitalNumerator.data[0], c1 = second.digitalNumerator.data[1];
        const T d1 = second.digitalDenominator.data[1];

        const T p = b0 * x1 + b1 * x2;
        const T q = y1 + d1 * y2;
        const T determinant = a1 * c0 - c1;
        T w1 = ratioOrZero(a1 * q - c1 * p, determinant);
        T w2 = ratioOrZero(c0 * p - q, determinant);
        if (determinant == T(0))
            w1 = w2 = T(0);

        first.inputHistory.data[1] = x1;
        first.inputHistory.data[2] = x2;
        first.outputHistory.data[1] = second.inputHistory.data[1] = w1;
        first.outputHistory.data[2] = second.inputHistory.data[2] = w2;
        second.outputHistory.data[1] = y1;
        second.outputHistory.data[2] = y2;
    }

    static void setHistory(HeapBlock<T>& target, const HeapBlock<T>& source)
    {
        target.data[1] = source.data[1];
        target.data[2] = source.data[2];
    }

    //==============================================================================
    void processCascade(const T* input, T* output, int count)
    {
        if (activeCount == 0)
        {
            gainSection.processBlock(input, output, count);
            return;
        }
        active[0]->processBlock(input, output, count);
        for (int i = 1; i < activeCount; ++i)
            active[i]->processBlock(output, output, count);
    }

    /** The old cascade (other) fades out while the new one (active) fades in. */
    void processCrossfade(const T* input, T* output, int count)
    {
        if (position == 0.0f && stateMode == 2)
            for (int i = 0; i < activeCount; ++i)
                active[i]->resetState();

        const float step = 1.0f / static_cast<float>(crossfadeLength);
        for (int n = 0; n < count; ++n)
        {
            const T x = input[n];
            T fresh = x;
            for (int i = 0; i < activeCount; ++i)
                fresh = active[i]->processSample(fresh);
            T old = x;
            for (int i = 0; i < otherCount; ++i)
                old = other[i]->processSample(old);

            // Mode 2 starts the new sections slowly: the delay crossfader's slow-start curve.
            const float g = crossfadeMode == 2 ? CrossfadeCurve::valueAt(1, position) : position;
            output[n] = old * (T(1) - g) + fresh * g;
            position = std::min(1.0f, position + step);
        }

        if (position >= 1.0f)
        {
            crossfading = false;
            position = 0.0f;
        }
    }

    //==============================================================================
    std::unique_ptr<F> filter;
    TZeroOrderFilter<T> gainSection;
    TBilinearFilterExtended<T> firstOrderPool[firstOrderPoolSize];
    TBiquadraticFilter<T> secondOrderPool[secondOrderPoolSize];
    int activeCount = 0;
    int otherCount = 0;
    std::array<TBaseFilter<T>*, N> active {};   // the cascade heard; the new one after a redesign
    std::array<TBaseFilter<T>*, N> other {};    // being built; the old one during a crossfade
    FixedOrderPolynomial<T, N> numerator;       // working copies, deflated by root finding
    FixedOrderPolynomial<T, N> denominator;
    int pairingMap[mapSize];
    int previousPairingMap[mapSize];
    float zeroMagnitudes[N] = {};
    float poleMagnitudes[N] = {};
    bool crossfading = false;
    unsigned changes = 0;
    const int pairingStrategy;
    const int rootOrder;
    const int stateMode;
    const int crossfadeMode;
    const float rootMoveThreshold;
    int crossfadeLength = 1;     // audio side, taken from the record in use
    int mainCrossfadeLength;     // main side, posted with the next record
    float reciprocalRate;        // main side
    float position = 0.0f;

    // Main thread posts (setSampleRate), audio thread adopts (process).
    ConcurrentObject<DesignRecord> designRecords;
};
