#pragma once

/**
    The spectra a convolver's whole block meets, for a transform that does the block in one call
    (RealDFT::convolveBlock()): where the newest input's spectrum goes, the response partition it
    is multiplied with, and the sum of the older partitions' products it is added to.

    All three are packed as the convolver's multiply-accumulates keep them: of a transform of n
    samples, bins 1 .. n/2 - 1 as they are, and bin 0 holding the DC value as its real part and the
    Nyquist value (bin n/2) as its imaginary part. The newest spectrum gets n/2 + 1 values in each
    array, as a forward transform followed by packing leaves them; the others are read for n/2.
*/
template <typename Sample>
struct PackedBlockSpectra
{
    Sample* newestReal;
    Sample* newestImaginary;
    const Sample* responseReal;
    const Sample* responseImaginary;
    const Sample* olderReal;
    const Sample* olderImaginary;

    // A response of two partitions: the newest spectrum times the second one is the next block's
    // older sum, which the call makes too where these are set. It may go where the older sum was.
    const Sample* nextResponseReal = nullptr;
    const Sample* nextResponseImaginary = nullptr;
    Sample* nextOlderReal = nullptr;
    Sample* nextOlderImaginary = nullptr;
};
