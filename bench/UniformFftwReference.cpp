// Compiled twice: UNIFORM_FFTW_REFERENCE_MAKER names the maker of each build, whose flags choose
// the instruction set the multiply-accumulate loop is vectorised for.

#include "UniformFftwReference.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

namespace
{
    class Convolver final : public UniformFftwReference
    {
    public:
        Convolver (const std::vector<float>& response, int blockSize)
            : size (blockSize),
              bins (blockSize + 1),
              stride ((bins + 7) / 8 * 8),   // spectra start on 64-byte boundaries, as FFTW's plans expect
              partitions ((static_cast<int> (response.size()) + blockSize - 1) / blockSize),
              time (fftwf_alloc_real (2 * static_cast<std::size_t> (blockSize))),
              sum (fftwf_alloc_complex (static_cast<std::size_t> (stride))),
              inputs (fftwf_alloc_complex (static_cast<std::size_t> (stride * partitions))),
              filters (fftwf_alloc_complex (static_cast<std::size_t> (stride * partitions))),
              overlap (static_cast<std::size_t> (blockSize), 0.0f)
        {
            forward = fftwf_plan_dft_r2c_1d (2 * size, time, inputs, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (2 * size, sum, time, FFTW_MEASURE);
            std::memset (inputs, 0, sizeof (fftwf_complex) * static_cast<std::size_t> (stride * partitions));

            const float scale = 1.0f / static_cast<float> (2 * size);
            for (int p = 0; p < partitions; ++p)
            {
                std::fill (time, time + 2 * size, 0.0f);
                const int start = p * size;
                const int count = std::min (size, static_cast<int> (response.size()) - start);
                for (int i = 0; i < count; ++i)
                    time[i] = response[static_cast<std::size_t> (start + i)] * scale;
                fftwf_execute_dft_r2c (forward, time, filters + p * stride);
            }
        }

        ~Convolver() override
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
            fftwf_free (time);
            fftwf_free (sum);
            fftwf_free (inputs);
            fftwf_free (filters);
        }

        void process (const float* input, float* output) override
        {
            std::memcpy (time, input, sizeof (float) * static_cast<std::size_t> (size));
            std::fill (time + size, time + 2 * size, 0.0f);
            fftwf_execute_dft_r2c (forward, time, inputs + newest * stride);

            std::memset (sum, 0, sizeof (fftwf_complex) * static_cast<std::size_t> (bins));
            for (int p = 0; p < partitions; ++p)
            {
                const int slot = newest + p < partitions ? newest + p : newest + p - partitions;
                const float* __restrict x = inputs[slot * stride];
                const float* __restrict h = filters[p * stride];
                float* __restrict accumulator = sum[0];
                for (int k = 0; k < 2 * bins; k += 2)
                {
                    accumulator[k] += x[k] * h[k] - x[k + 1] * h[k + 1];
                    accumulator[k + 1] += x[k] * h[k + 1] + x[k + 1] * h[k];
                }
            }

            fftwf_execute_dft_c2r (inverse, sum, time);
            for (int i = 0; i < size; ++i)
            {
                output[i] = time[i] + overlap[static_cast<std::size_t> (i)];
                overlap[static_cast<std::size_t> (i)] = time[size + i];
            }

            newest = (newest == 0 ? partitions : newest) - 1;
        }

    private:
        int size, bins, stride, partitions, newest = 0;
        float* time;
        fftwf_complex* sum;
        fftwf_complex* inputs;
        fftwf_complex* filters;
        std::vector<float> overlap;
        fftwf_plan forward, inverse;
    };
}

std::unique_ptr<UniformFftwReference> UNIFORM_FFTW_REFERENCE_MAKER (const std::vector<float>& response, int blockSize)
{
    return std::make_unique<Convolver> (response, blockSize);
}
