#include "dsp/convolution/TailSegment.h"

#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    void copySamples (float* destination, const float* source, int count) noexcept
    {
        std::memcpy (destination, source, static_cast<std::size_t> (count) * sizeof (float));
    }

    void clearSamples (float* values, int count) noexcept
    {
        std::memset (values, 0, static_cast<std::size_t> (count) * sizeof (float));
    }
}

void TailSegment::prepare (const float* response, int length, int offset, int newSize, int newPartitions, int newBlockSize)
{
    size = newSize;
    partitions = newPartitions;
    blockSize = newBlockSize;
    steps = size / blockSize;

    dft.setSize (2 * static_cast<std::size_t> (size));
    spectrum.resize (size + 1);
    sum.resize (size + 1);
    responseSpectra.resize (partitions, size);
    inputSpectra.resize (partitions, size);
    inputs = allocateAligned<float> (4 * static_cast<std::size_t> (size));
    transformed = allocateAligned<float> (2 * static_cast<std::size_t> (size));
    outputs = allocateAligned<float> (2 * static_cast<std::size_t> (size));
    overlap = allocateAligned<float> (static_cast<std::size_t> (size));

    for (int p = 0; p < partitions; ++p)
    {
        const int start = offset + p * size;
        const int count = std::clamp (length - start, 0, size);
        clearSamples (transformed.get(), 2 * size);
        if (count > 0)
            copySamples (transformed.get(), response + start, count);

        for (int slice = 0; slice < dft.getSliceCount(); ++slice)
            dft.forwardSlice (slice, transformed.get(), spectrum.real(), spectrum.imaginary());
        SpectrumMultiplyAccumulate::pack (spectrum, size);
        responseSpectra.store (p, spectrum.real(), spectrum.imaginary());
    }

    // Units of about one transform slice each; a sum unit takes as many chunks as come near that.
    const int slices = dft.getSliceCount();
    double sliceCosts = 0;
    for (int slice = 0; slice < slices; ++slice)
        sliceCosts += dft.getSliceCost (slice);
    const double chunkCost = PartitionedSpectra::chunkBins * 8.0 * partitions;
    chunksPerUnit = std::max (1, static_cast<int> (sliceCosts / slices / chunkCost));
    const int sumUnits = (responseSpectra.getChunkCount() + chunksPerUnit - 1) / chunksPerUnit;
    const int overlapUnits = (size + overlapAddSpan - 1) / overlapAddSpan;

    units = std::make_unique<Unit[]> (static_cast<std::size_t> (2 * slices + sumUnits + overlapUnits + 2));
    unitCount = 0;
    totalCost = 0;
    for (int slice = 0; slice < slices; ++slice)
        addUnits (Step::forward, slice, 1, dft.getSliceCost (slice));
    addUnits (Step::store, 0, 1, 2.0 * size);
    addUnits (Step::sum, 0, sumUnits, chunksPerUnit * chunkCost);
    addUnits (Step::unpack, 0, 1, 1.0);
    for (int slice = 0; slice < slices; ++slice)
        addUnits (Step::inverse, slice, 1, dft.getSliceCost (slice));
    addUnits (Step::overlapAdd, 0, overlapUnits, 2.0 * overlapAddSpan);

    reset();
}

void TailSegment::addUnits (Step kind, int firstIndex, int count, double costEach)
{
    for (int i = 0; i < count; ++i)
    {
        units[unitCount++] = { kind, firstIndex + i, totalCost };
        totalCost += costEach;
    }
}

void TailSegment::reset() noexcept
{
    inputSpectra.clear();
    clearSamples (inputs.get(), 4 * size);
    clearSamples (outputs.get(), 2 * size);
    clearSamples (overlap.get(), size);
    step = 0;
    gathering = 0;
    reading = 0;
    current = 0;
    nextUnit = unitCount;   // nothing to work on yet
}

void TailSegment::addOutput (float* output, int position, int count) const noexcept
{
    const float* played = outputs.get() + reading * size + step * blockSize + position;
    for (int i = 0; i < count; ++i)
        output[i] += played[i];
}

void TailSegment::blockDone (const float* block) noexcept
{
    copySamples (inputs.get() + gathering * 2 * size + step * blockSize, block, blockSize);

    if (++step == steps)
    {
        // An L-block is in: its work starts, the output moves on to the slot written last.
        step = 0;
        gathering ^= 1;
        reading ^= 1;
        nextUnit = 0;
    }

    // By the end of the last B-block of the next L-block, all of the work is done.
    const double due = step + 1 == steps ? std::numeric_limits<double>::infinity() : totalCost * (step + 1) / steps;
    while (nextUnit < unitCount && units[nextUnit].costBefore < due)
        run (units[nextUnit++]);
}

void TailSegment::run (const Unit& unit) noexcept
{
    switch (unit.step)
    {
        case Step::forward:
            dft.forwardSlice (unit.index, inputs.get() + (gathering ^ 1) * 2 * size, spectrum.real(), spectrum.imaginary());
            break;

        case Step::store:
            SpectrumMultiplyAccumulate::pack (spectrum, size);
            inputSpectra.store (current, spectrum.real(), spectrum.imaginary());
            break;

        case Step::sum:
            SpectrumMultiplyAccumulate::sumPartitionChunks (sum, responseSpectra, inputSpectra, current, 0, unit.index * chunksPerUnit,
                                                            std::min ((unit.index + 1) * chunksPerUnit, responseSpectra.getChunkCount()));
            break;

        case Step::unpack:
            SpectrumMultiplyAccumulate::unpack (sum, size);
            current = (current == 0 ? partitions : current) - 1;   // the next L-block takes the oldest slot
            break;

        case Step::inverse:
            dft.inverseSlice (unit.index, sum.real(), sum.imaginary(), transformed.get(), 1.0f / static_cast<float> (2 * size));
            break;

        case Step::overlapAdd:
        {
            float* written = outputs.get() + (reading ^ 1) * size;
            const int first = unit.index * overlapAddSpan;
            const int end = std::min (first + overlapAddSpan, size);
            for (int i = first; i < end; ++i)
            {
                written[i] = transformed[static_cast<std::size_t> (i)] + overlap[static_cast<std::size_t> (i)];
                overlap[static_cast<std::size_t> (i)] = transformed[static_cast<std::size_t> (size + i)];
            }
            break;
        }
    }
}
