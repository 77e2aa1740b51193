/*
 * Sets up a power-of-two complex FFT once. Each analyse call windows the real input into
 * interleaved complex data, transforms it in place and stores the hypot of each bin.
 */
#include "dsp/ComplexSpectrumBlock.h"

#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <bit>
#include <cmath>
#include <numbers>

ComplexSpectrumBlock::ComplexSpectrumBlock(int n)
{
    // size stays 0 on either early return, which makes analyse return at once.
    if (n < 2 || !std::has_single_bit(static_cast<unsigned>(n)))
        return;
    // countr_zero gives the FFT order: 10 for n = 1024.
    createComplexFFTSpec(&fft.spec, std::countr_zero(static_cast<unsigned>(n)), ipp::kFftDivForwardByN,
                         ipp::kAlgorithmHintFast, &fft.work);
    if (!fft.spec)
        return;
    size = n;
    input.resize(n, 1);
    complexData.resize(2 * n, 1);
    magnitudes.resize(n, 1);
}

ComplexSpectrumBlock::~ComplexSpectrumBlock()
{
    ipp::freeBlock(fft.spec);
    ipp::freeBlock(fft.work);
}

float ComplexSpectrumBlock::blackman(int i, int n)
{
    const float c = static_cast<float>(std::cos(2.0 * std::numbers::pi * i / (n - 1)));
    // The header's form rewritten with cos 2x = 2c^2 - 1: 0.42 - 0.08 gives 0.34, and 2 x 0.08
    // gives 0.16.
    return 0.34f + c * (0.16f * c - 0.5f);
}

void ComplexSpectrumBlock::analyse()
{
    if (size < 2 || !input.tryLock())
        return;
    const float* in = input.getChannel(0);
    float* data = complexData.getChannel(0);
    float* out = magnitudes.getChannel(0);
    for (int i = 0; i < size; ++i)
    {
        data[2 * i] = in[i] * blackman(i, size);
        data[2 * i + 1] = 0.0f;
    }
    ipp::fftForwardComplex(data, data, fft.spec, fft.work);
    for (int k = 0; k < size; ++k)
        out[k] = std::hypot(data[2 * k], data[2 * k + 1]);
    input.unlock();
}
