#pragma once

/** How an IIR filter takes its analog prototype to the digital domain. */
enum ZTransformMethod : int
{
    bilinearZTransform = 0
};
