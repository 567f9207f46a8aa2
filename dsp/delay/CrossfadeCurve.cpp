#include "dsp/delay/CrossfadeCurve.h"

namespace
{
float slowStart(float c) { return c / (9.0f - 8.0f * c); }
float fastStart(float c) { return 9.0f * c / (8.0f * c + 1.0f); }
}

float CrossfadeCurve::valueAt(int curve, float c)
{
    switch (curve)
    {
        case 1: return slowStart(c);
        case 2: return fastStart(c);
        case 3: return c < 0.5f ? 0.5f * slowStart(2.0f * c) : 0.5f * (1.0f + fastStart(2.0f * c - 1.0f));
        case 4: return c < 0.5f ? 0.5f * fastStart(2.0f * c) : 0.5f * (1.0f + slowStart(2.0f * c - 1.0f));
        case 5: return c <= 0.5f ? 0.2f * c : 0.1f + 1.8f * (c - 0.5f);
        case 6: return c <= 0.1f ? 5.0f * c : (0.4f + 0.5f * c) / 0.9f;
        default: return c;
    }
}
