/*
 * Builds a complex or real FFT set-up and its work buffer through one helper, createSpec,
 * parameterised by the library's size and init functions. On success the caller owns both blocks.
 */
#include "dsp/FFTSetup.h"

#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <cstring>

namespace
{
using GetSize = bool (*)(int, int, int, int*, int*, int*) noexcept;
using Init = void* (*)(int, int, int, void*, void*) noexcept;

void createSpec(GetSize getSize, Init init, void** specOut, int order, int flag, int hint, void** workOut)
{
    // Both outputs are nulled first, so every early return leaves them null.
    if (specOut)
        *specOut = nullptr;
    if (workOut)
        *workOut = nullptr;
    int specSize = 0;
    int initSize = 0;
    int workSize = 0;
    // Missing output pointers or a failed size query return before anything is allocated.
    if (!specOut || !workOut || !getSize(order, flag, hint, &specSize, &initSize, &workSize))
        return;
    void* specBlock = ipp::mallocBytes(specSize);
    void* initBuffer = ipp::mallocBytes(initSize);
    void* work = ipp::mallocBytes(workSize);
    void* spec = nullptr;
    // An init size below 1 lets a null init buffer pass.
    if (specBlock && work && (initSize < 1 || initBuffer))
    {
        // The work buffer is handed back zeroed.
        std::memset(work, 0, static_cast<size_t>(workSize));
        spec = init(order, flag, hint, specBlock, initBuffer);
    }
    // The init buffer is needed only during init and is freed on every path.
    ipp::freeBlock(initBuffer);
    if (!spec)
    {
        ipp::freeBlock(specBlock);
        ipp::freeBlock(work);
        return;
    }
    *specOut = spec;
    *workOut = work;
}
} // namespace

void createComplexFFTSpec(void** specOut, int order, int flag, int hint, void** workBufferOut)
{
    createSpec(ipp::fftGetSizeComplex, ipp::fftInitComplex, specOut, order, flag, hint, workBufferOut);
}

void createRealFFTSpec(void** specOut, int order, int flag, int hint, void** workBufferOut)
{
    createSpec(ipp::fftGetSizeReal, ipp::fftInitReal, specOut, order, flag, hint, workBufferOut);
}
