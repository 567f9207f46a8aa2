#include "engine/CabinetConsolidationStage.h"

#include <algorithm>
#include <vector>

CabinetConsolidationStage::CabinetConsolidationStage (float rate)
    : slots { IRCabinetDualChannelProcessor<float> (rate), IRCabinetDualChannelProcessor<float> (rate) }
{
    for (auto& slot : slots)
    {
        slot.getLeft().setDelayFading (false);
        slot.getRight().setDelayFading (false);
        // Their convolvers only ever render, at the render's own length as block size: the
        // responses they follow are built there, when a render needs them, and nowhere else.
        slot.getLeft().setBuildsOnDemand();
        slot.getRight().setBuildsOnDemand();
    }
}

void CabinetConsolidationStage::consolidate (int length)
{
    std::vector<float> impulse (size_t (length), 0.0f);
    impulse[0] = 1.0f;
    const auto frames = size_t (length);
    std::vector<float> first (frames), second (frames), sum (frames);

    renderBoth (impulse.data(), first.data(), second.data(), length);
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = first[i] + second[i];
    publishRender (pairs[mono], sum.data(), length);
    publishRender (pairs[dualRight], sum.data(), length);

    // Rendered again from a clean state: the first render left tails in the slots' histories.
    renderBoth (impulse.data(), first.data(), second.data(), length);
    const float pan0 = slots[0].getPan();
    const float pan1 = slots[1].getPan();
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = first[i] * (1.0f - pan0) + second[i] * (1.0f - pan1);
    publishRender (pairs[stereoLeft], sum.data(), length);
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = first[i] * pan0 + second[i] * pan1;
    publishRender (pairs[stereoRight], sum.data(), length);
}

void CabinetConsolidationStage::renderBoth (const float* impulse, float* first, float* second, int length)
{
    for (auto& slot : slots)
    {
        slot.setBlockSize (length);
        slot.getLeft().buildConvolver();
        slot.getRight().buildConvolver();
        slot.reset();
    }
    slots[0].processRoutedMono (impulse, first, length);
    slots[1].processRoutedMono (impulse, second, length);
}

void CabinetConsolidationStage::publishRender (ConvolverHandOver& pair, const float* response, int length)
{
    // Trailing samples below the threshold are trimmed by the convolver, never below 64; a
    // render of exact zeros becomes 64 of them.
    if (std::all_of (response, response + length, [] (float x) { return x == 0.0f; }))
    {
        const float zeros[FFTConvolver<float>::unitImpulseLength] = {};
        pair.publish (zeros, FFTConvolver<float>::unitImpulseLength);
        return;
    }
    pair.publish (response, length);
}

void CabinetConsolidationStage::setBlockSize (int frames)
{
    if (frames == blockSize)
        return;
    for (auto& pair : pairs)
        pair.publishBlockSize (frames);
    blockSize = frames;
}
