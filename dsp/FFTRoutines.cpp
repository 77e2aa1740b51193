/*
 * Implements the header's routines on the vector library's FFT, doing all reordering locally.
 * Set-ups are cached per kind and order by SpecCache, reached through specFor. Every routine that
 * transforms allocates its work buffer and any extra floats per call through Scratch. Complex
 * routines go through complexTransform and real ones through packedSpectrum. Both then repack
 * between the packed, unpacked and scrambled orders. The ViaComplex pair builds the real transform
 * from an n/2-point complex one using realSplitForward and realSplitInverse.
 */
#include "dsp/FFTRoutines.h"

#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <utility>

namespace
{
using Complex = std::complex<float>;

// Also caps the order at kFftMaxOrder, which keeps SpecCache's slot index in range. Passing
// smallest = 2 rejects n = 1.
bool isPowerOfTwo(int n, int smallest)
{
    return n >= smallest && std::has_single_bit(static_cast<unsigned>(n)) &&
           std::countr_zero(static_cast<unsigned>(n)) <= ipp::kFftMaxOrder;
}

// log2 of a power of two: 1024 gives 10.
int orderOf(int n)
{
    return std::countr_zero(static_cast<unsigned>(n));
}

// One set-up per kind and order, shared by every caller: made on first use (a racing
// second maker frees its own) and kept until the module unloads. Real ones divide the forward
// transform by n, complex ones scale nothing.
class SpecCache
{
public:
    // Frees every slot's set-up when the static cache is destroyed.
    ~SpecCache()
    {
        for (auto& kind : slots_)
            for (auto& slot : kind)
                ipp::freeBlock(slot.load());
    }

    const void* get(bool real, int order)
    {
        std::atomic<void*>& slot = slots_[real ? 1 : 0][order];
        // This acquire load pairs with the acq_rel exchange below, so a set-up taken from the slot
        // is fully initialised.
        if (void* spec = slot.load(std::memory_order_acquire))
            return spec;
        const int flag = real ? ipp::kFftDivForwardByN : ipp::kFftNoDivision;
        int specSize = 0, initSize = 0, workSize = 0;
        const bool sized = real ? ipp::fftGetSizeReal(order, flag, 0, &specSize, &initSize, &workSize)
                                : ipp::fftGetSizeComplex(order, flag, 0, &specSize, &initSize, &workSize);
        void* block = sized ? ipp::mallocBytes(specSize) : nullptr;
        void* made = nullptr;
        if (block)
            made = real ? ipp::fftInitReal(order, flag, 0, block, nullptr)
                        : ipp::fftInitComplex(order, flag, 0, block, nullptr);
        // A failed size query, allocation or init returns null and leaves the slot empty, so a
        // later call tries again.
        if (!made)
        {
            ipp::freeBlock(block);
            return nullptr;
        }
        void* expected = nullptr;
        // If another thread filled the slot first, this thread frees its own set-up and returns
        // the winner's, which the failed exchange left in expected.
        if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        {
            ipp::freeBlock(made);
            return expected;
        }
        return made;
    }

private:
    // Indexed by [kind][order], with 0 for complex and 1 for real; every slot starts null.
    std::atomic<void*> slots_[2][ipp::kFftMaxOrder + 1] = {};
};

const void* specFor(bool real, int n)
{
    static SpecCache cache;
    return cache.get(real, orderOf(n));
}

// The work buffer of a transform plus `extraFloats` floats for the caller, for one call.
class Scratch
{
public:
    // The block holds the work bytes, padding up to the next multiple of 64, then extraFloats
    // floats. The extra 64 bytes cover that padding: 100 work bytes put the floats at offset 128.
    Scratch(bool real, int n, int extraFloats)
    {
        int specSize = 0, initSize = 0;
        const int order = orderOf(n);
        const bool sized = real ? ipp::fftGetSizeReal(order, 1, 0, &specSize, &initSize, &workBytes_)
                                : ipp::fftGetSizeComplex(order, 1, 0, &specSize, &initSize, &workBytes_);
        if (sized)
            block_ =
                ipp::mallocBytes(workBytes_ + static_cast<std::ptrdiff_t>(extraFloats) * sizeof(float) + 64);
    }
    ~Scratch() { ipp::freeBlock(block_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // False when the size query or the allocation failed; callers check this before using work()
    // or extra().
    bool ok() const { return block_ != nullptr; }
    void* work() const { return block_; }
    // The caller's floats, after the work buffer, 64-byte aligned.
    float* extra() const
    {
        const std::ptrdiff_t offset = (workBytes_ + 63) / 64 * 64;
        return reinterpret_cast<float*>(static_cast<unsigned char*>(block_) + offset);
    }

private:
    void* block_ = nullptr;
    int workBytes_ = 0;
};

Complex pairAt(const float* pairs, int k)
{
    return {pairs[2 * k], pairs[2 * k + 1]};
}

void setPair(float* pairs, int k, Complex v)
{
    pairs[2 * k] = v.real();
    pairs[2 * k + 1] = v.imag();
}

void scale(float* data, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        data[i] *= factor;
}

// The complex set-ups divide by nothing, so both directions come out unscaled. n = 1 succeeds
// without a set-up.
bool complexTransform(float* pairs, int n, bool inverse)
{
    if (n == 1)
        return true; // the DFT of one point is that point
    if (!isPowerOfTwo(n, 2))
        return false;
    const void* spec = specFor(false, n);
    Scratch scratch(false, n, 0);
    if (!spec || !scratch.ok())
        return false;
    return inverse ? ipp::fftInverseComplex(pairs, pairs, spec, scratch.work())
                   : ipp::fftForwardComplex(pairs, pairs, spec, scratch.work());
}

// The packed spectrum (divided by n) of data, in place; the scratch must come from the caller.
bool packedSpectrum(float* data, int n, const Scratch& scratch)
{
    const void* spec = specFor(true, n);
    return spec && ipp::fftForwardRealToPerm(data, data, spec, scratch.work());
}

// packed and unpacked must be separate arrays. With n = 8, [R0 R4 R1 I1 R2 I2 R3 I3] becomes [R0
// R1 R2 R3 R4 I3 I2 I1].
void packedToUnpacked(const float* packed, float* unpacked, int n)
{
    unpacked[0] = packed[0];
    unpacked[n / 2] = packed[1];
    for (int k = 1; k < n / 2; ++k)
    {
        unpacked[k] = packed[2 * k];
        unpacked[n - k] = packed[2 * k + 1];
    }
}

void unpackedToPacked(const float* unpacked, float* packed, int n)
{
    packed[0] = unpacked[0];
    packed[1] = unpacked[n / 2];
    for (int k = 1; k < n / 2; ++k)
    {
        packed[2 * k] = unpacked[k];
        packed[2 * k + 1] = unpacked[n - k];
    }
}

// Moves the pairs 1 .. n/2 - 1 of data between the packed and the scrambled order.
void scramblePairs(float* data, int n, float* temp, bool toScrambled)
{
    // Moves go through a copy because the permutation would otherwise overwrite pairs not yet
    // read. Pair 0, holding DC and Nyquist, never moves.
    std::memcpy(temp, data, static_cast<size_t>(n) * sizeof(float));
    for (int i = 1; i < n / 2; ++i)
    {
        const int j = scrambledPairIndex(i, n / 2);
        const int from = toScrambled ? j : i;
        const int to = toScrambled ? i : j;
        data[2 * to] = temp[2 * from];
        data[2 * to + 1] = temp[2 * from + 1];
    }
}
} // namespace

bool realFFT(float* data, int n)
{
    if (!isPowerOfTwo(n, 2))
        return false;
    Scratch scratch(true, n, 0);
    return scratch.ok() && packedSpectrum(data, n, scratch);
}

bool realFFTUnpacked(float* data, int n)
{
    if (!isPowerOfTwo(n, 2))
        return false;
    Scratch scratch(true, n, n);
    if (!scratch.ok() || !packedSpectrum(data, n, scratch))
        return false;
    // packedToUnpacked cannot work in place, so the packed spectrum is first copied into the
    // scratch floats.
    float* packed = scratch.extra();
    std::memcpy(packed, data, static_cast<size_t>(n) * sizeof(float));
    packedToUnpacked(packed, data, n);
    return true;
}

int bitReverse(int value, int n)
{
    int result = 0;
    // Runs log2(n) times for a power of two. value = 3 with n = 8 gives 6 (binary 011 becomes
    // 110).
    while (n > 1)
    {
        result = 2 * result + (value & 1);
        value >>= 1;
        n >>= 1;
    }
    return result;
}

void complexBitReverse(float* pairs, int n)
{
    if (n < 2 || !std::has_single_bit(static_cast<unsigned>(n)))
        return;
    for (int i = 0; i < n; ++i)
    {
        const int j = bitReverse(i, n);
        // Swapping only when i < j exchanges each pair once and leaves fixed points alone.
        if (i < j)
        {
            std::swap(pairs[2 * i], pairs[2 * j]);
            std::swap(pairs[2 * i + 1], pairs[2 * j + 1]);
        }
    }
}

// Walks the bits of i from the low end, halving n at each bit and alternately adding and
// subtracting it in r. With n = 4, pairs 1, 2 and 3 map to 2, 1 and 3.
int scrambledPairIndex(int i, int n)
{
    int r = 0;
    auto dropTrailingZeros = [&]()
    {
        while (i != 0 && (i & 1) == 0)
        {
            i >>= 1;
            n >>= 1;
        }
    };
    for (;;)
    {
        if (i == 0)
            return n + 2 * r;
        dropTrailingZeros();
        i >>= 1;
        n >>= 1;
        r += n;
        if (i == 0)
            return 2 * r - n;
        dropTrailingZeros();
        i >>= 1;
        n >>= 1;
        r -= n;
    }
}

bool complexFFTPassesDIF(float* pairs, int n)
{
    if (!complexTransform(pairs, n, false))
        return false;
    // A natural-order transform followed by a bit-reversal permutation yields the layout of the
    // decimation-in-frequency passes.
    complexBitReverse(pairs, n);
    return true;
}

bool complexFFTPassesDIT(float* pairs, int n)
{
    if (n != 1 && !isPowerOfTwo(n, 2))
        return false;
    // Puts the bit-reversed input back into natural order before the natural-order inverse. n is
    // checked first, so a rejected n leaves the data unmoved.
    complexBitReverse(pairs, n);
    return complexTransform(pairs, n, true);
}

bool complexFFTForward(float* pairs, int n)
{
    if (!complexTransform(pairs, n, false))
        return false;
    // n pairs means 2n floats to scale.
    scale(pairs, 2 * n, 1.0f / static_cast<float>(n));
    return true;
}

bool complexFFTInverse(float* pairs, int n)
{
    return complexTransform(pairs, n, true);
}

void realSplitForward(float* pairs, int n)
{
    if (n < 1)
        return;
    // Z(k) is the DFT of z(t) = x(2t) + j x(2t + 1); its even and odd halves are
    // E = (Z(k) + conj Z(n - k)) / 2 and O = (Z(k) - conj Z(n - k)) / 2j, and with W = e^(-j pi k / n)
    // X(k) = E + W O and X(n - k) = conj(E - W O).
    const Complex z0 = pairAt(pairs, 0);
    // Pair 0 becomes (X(0), X(n)): both are real, namely Re + Im and Re − Im of Z(0).
    setPair(pairs, 0, {z0.real() + z0.imag(), z0.real() - z0.imag()});
    // Each step reads pairs k and n − k before writing both, so the in-place update holds. At k =
    // n/2 the two coincide and only one write is made. n = 1 skips the loop.
    for (int k = 1; k <= n / 2; ++k)
    {
        const Complex a = pairAt(pairs, k);
        const Complex b = std::conj(pairAt(pairs, n - k));
        const Complex even = 0.5f * (a + b);
        const Complex odd = Complex(0.0f, -0.5f) * (a - b);
        const double angle = -std::numbers::pi * k / n;
        const Complex w(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        setPair(pairs, k, even + w * odd);
        if (n - k != k)
            setPair(pairs, n - k, std::conj(even - w * odd));
    }
}

void realSplitInverse(float* pairs, int n)
{
    if (n < 1)
        return;
    const Complex x0 = pairAt(pairs, 0);
    // Halving undoes the sum and difference that the forward split stored in pair 0.
    setPair(pairs, 0, {0.5f * x0.real() + 0.5f * x0.imag(), 0.5f * x0.real() - 0.5f * x0.imag()});
    for (int k = 1; k <= n / 2; ++k)
    {
        const Complex a = pairAt(pairs, k);
        const Complex b = std::conj(pairAt(pairs, n - k));
        const double angle = std::numbers::pi * k / n; // 1 / W
        const Complex wInverse(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        const Complex even = 0.5f * (a + b);
        const Complex odd = 0.5f * (a - b) * wInverse;
        const Complex j(0.0f, 1.0f);
        setPair(pairs, k, even + j * odd);
        if (n - k != k)
            setPair(pairs, n - k, std::conj(even) + j * std::conj(odd));
    }
}

bool realFFTViaComplex(float* data, int n)
{
    // The n real samples are treated as n/2 complex pairs. The 1/n scale matches realFFT.
    if (!isPowerOfTwo(n, 2) || !complexTransform(data, n / 2, false))
        return false;
    realSplitForward(data, n / 2);
    scale(data, n, 1.0f / static_cast<float>(n));
    return true;
}

bool realInverseFFTViaComplex(float* data, int n)
{
    if (!isPowerOfTwo(n, 2))
        return false;
    // The splits are exact inverses of each other. The spectrum carries 1/n, and the unscaled
    // n/2-point inverse multiplies by n/2, which leaves half the samples; the factor 2 at the end
    // restores them.
    realSplitInverse(data, n / 2);
    if (!complexTransform(data, n / 2, true))
    {
        // Reapplying the forward split returns the data to the spectrum it was, up to rounding.
        realSplitForward(data, n / 2); // leave the spectrum as it was
        return false;
    }
    scale(data, n, 2.0f);
    return true;
}

namespace
{
// The DIF spectrum, and with putBack its pairs moved back into the packed order.
bool difSpectrum(float* data, int n, bool putBack)
{
    // Takes the ordinary packed spectrum and scrambles its pairs. putBack scrambles them back, so
    // realFFTDIFPacked returns the plain packed spectrum.
    if (!isPowerOfTwo(n, 2))
        return false;
    Scratch scratch(true, n, n);
    if (!scratch.ok() || !packedSpectrum(data, n, scratch))
        return false;
    scramblePairs(data, n, scratch.extra(), true);
    if (putBack)
        scramblePairs(data, n, scratch.extra(), false);
    return true;
}
} // namespace

bool realFFTDIF(float* data, int n)
{
    return difSpectrum(data, n, false);
}

bool realFFTDIFPacked(float* data, int n)
{
    return difSpectrum(data, n, true);
}

bool splitRadixRealFFT(float* data, int n)
{
    // The splitRadix forward names only forward to the routines above.
    return realFFTUnpacked(data, n);
}

bool splitRadixRealFFTPacked(float* data, int n)
{
    return realFFT(data, n);
}

bool splitRadixInverseRealFFT(float* data, int n)
{
    if (!isPowerOfTwo(n, 2))
        return false;
    const void* spec = specFor(true, n);
    Scratch scratch(true, n, n);
    if (!spec || !scratch.ok())
        return false;
    float* packed = scratch.extra();
    // The spectrum is converted to packed order into the scratch floats, then inverted from there
    // into data.
    unpackedToPacked(data, packed, n);
    return ipp::fftInversePermToReal(packed, data, spec, scratch.work());
}
