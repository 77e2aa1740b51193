/*
 * Implements the set-up and work-buffer FFT interface on top of KissFFT. getSize reports a block
 * made of a header plus room for a forward and an inverse KissFFT configuration, each padded to 64
 * bytes. init writes the header and builds both configurations inside the caller's block. The
 * transforms check the header's magic to tell complex from real set-ups, run KissFFT into caller
 * buffers and apply the scale factor chosen at init. The real transforms repack KissFFT's N/2 + 1
 * bins into the CCS or Perm layouts, and a two-point real transform is done by hand with no
 * configuration.
 */
#include "platform/ipp/Fft.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ipp
{
namespace
{

constexpr std::uint32_t kComplexMagic = 0x46465443; // "CTFF"
constexpr std::uint32_t kRealMagic = 0x46465452;    // "RTFF"
constexpr std::size_t kAlign = 64;

// The head of every set-up block; the two KissFFT configurations follow it.
struct SpecHeader
{
    std::uint32_t magic;
    int order;
    int length;
    float forwardScale;
    float inverseScale;
    std::size_t forwardOffset;
    std::size_t inverseOffset;
};

// Rounds up to a multiple of 64: 100 becomes 128, and 128 stays 128.
std::size_t alignUp(std::size_t n)
{
    return (n + kAlign - 1) / kAlign * kAlign;
}

bool validFlag(int flag)
{
    return flag == kFftDivForwardByN || flag == kFftDivInverseByN || flag == kFftDivBySqrtN ||
           flag == kFftNoDivision;
}

bool validOrder(int order)
{
    return order >= kFftMinOrder && order <= kFftMaxOrder;
}

// A real transform of 2 points is done by hand: KissFFT would run it as a complex transform of
// one point through its generic butterfly, which allocates.
bool realByHand(bool real, int n)
{
    return real && n == 2;
}

// KissFFT reports the size of a configuration when it is given no memory.
std::size_t configSize(bool real, int n)
{
    // The hand-done case needs no configuration, so its set-up block is the header alone.
    if (realByHand(real, n))
        return 0;
    std::size_t bytes = 0;
    if (real)
        kiss_fftr_alloc(n, 0, nullptr, &bytes);
    else
        kiss_fft_alloc(n, 0, nullptr, &bytes);
    return alignUp(bytes);
}

std::size_t specBytes(bool real, int n)
{
    // The header padded to 64 bytes, then the forward and the inverse configuration back to back.
    return alignUp(sizeof(SpecHeader)) + 2 * configSize(real, n);
}

bool getSize(bool real, int order, int flag, int* specSize, int* initSize, int* workSize)
{
    if (!validOrder(order) || !validFlag(flag) || !specSize || !initSize || !workSize)
        return false;
    // Order is checked to 1 .. 24, so the shift fits an int: n runs from 2 to 16,777,216.
    const int n = 1 << order;
    *specSize = static_cast<int>(specBytes(real, n));
    *initSize = 0;
    // Complex: a copy of the input, since KissFFT cannot work in place without allocating.
    // Real: the N/2 + 1 bins before they are packed.
    *workSize = static_cast<int>(real ? (n / 2 + 1) * sizeof(kiss_fft_cpx) : n * sizeof(kiss_fft_cpx));
    return true;
}

void* init(bool real, int order, int flag, void* specBlock)
{
    if (!validOrder(order) || !validFlag(flag) || !specBlock)
        return nullptr;
    const int n = 1 << order;
    auto* bytes = static_cast<unsigned char*>(specBlock);
    auto* head = static_cast<SpecHeader*>(specBlock);
    const std::size_t config = configSize(real, n);
    head->magic = real ? kRealMagic : kComplexMagic;
    head->order = order;
    head->length = n;
    const float byN = 1.0f / static_cast<float>(n);
    const float bySqrtN = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
    // Example, order 2: kFftDivBySqrtN scales both directions by 0.5, kFftDivForwardByN scales
    // forward by 0.25 and inverse by 1, and kFftNoDivision leaves both at 1.
    head->forwardScale = flag == kFftDivForwardByN ? byN : flag == kFftDivBySqrtN ? bySqrtN : 1.0f;
    head->inverseScale = flag == kFftDivInverseByN ? byN : flag == kFftDivBySqrtN ? bySqrtN : 1.0f;
    head->forwardOffset = alignUp(sizeof(SpecHeader));
    head->inverseOffset = head->forwardOffset + config;
    // Runs for forward (0), then inverse (1); for the two-point real case it does not run at all.
    for (int inverse = 0; inverse < 2 && !realByHand(real, n); ++inverse)
    {
        std::size_t room = config;
        void* at = bytes + (inverse ? head->inverseOffset : head->forwardOffset);
        // room holds exactly configSize bytes; KissFFT returns null when its configuration does
        // not fit the memory given.
        void* made = real ? static_cast<void*>(kiss_fftr_alloc(n, inverse, at, &room))
                          : static_cast<void*>(kiss_fft_alloc(n, inverse, at, &room));
        if (!made)
        {
            // Clearing the magic makes fftLength and every transform treat the block as foreign.
            head->magic = 0;
            return nullptr;
        }
    }
    return specBlock;
}

const SpecHeader* header(const void* spec, std::uint32_t magic)
{
    const auto* head = static_cast<const SpecHeader*>(spec);
    // A null spec or a different magic gives null, which is how each transform rejects a
    // mismatched set-up.
    return head && head->magic == magic ? head : nullptr;
}

template <typename Config> Config config(const SpecHeader* head, bool inverse)
{
    // The configuration is found at the header's address plus the offset stored at init.
    auto* base = reinterpret_cast<unsigned char*>(const_cast<SpecHeader*>(head));
    return reinterpret_cast<Config>(base + (inverse ? head->inverseOffset : head->forwardOffset));
}

void scale(float* data, int count, float factor)
{
    // A factor of exactly 1 skips the pass over the data.
    if (factor != 1.0f)
        for (int i = 0; i < count; ++i)
            data[i] *= factor;
}

bool complexTransform(const float* src, float* dst, const void* spec, void* work, bool inverse)
{
    const SpecHeader* head = header(spec, kComplexMagic);
    if (!head || !work || !src || !dst)
        return false;
    const int n = head->length;
    auto* copy = static_cast<kiss_fft_cpx*>(work);
    // Copying into work first means kiss_fft never reads from the array it writes, so src may be
    // dst.
    std::memcpy(copy, src, n * sizeof(kiss_fft_cpx));
    kiss_fft(config<kiss_fft_cfg>(head, inverse), copy, reinterpret_cast<kiss_fft_cpx*>(dst));
    // 2n floats: the re and im of each of the n points.
    scale(dst, 2 * n, inverse ? head->inverseScale : head->forwardScale);
    return true;
}

// Runs the forward real transform into the work buffer and returns the N/2 + 1 bins.
const kiss_fft_cpx* realBins(const float* src, const SpecHeader* head, void* work)
{
    auto* bins = static_cast<kiss_fft_cpx*>(work);
    if (realByHand(true, head->length))
    {
        const float x0 = src[0];
        const float x1 = src[1];
        // Two-point DFT: X(0) = x0 + x1 and X(1) = x0 - x1, both real; x = {3, 1} gives {4, 0} and
        // {2, 0}.
        bins[0] = {x0 + x1, 0.0f};
        bins[1] = {x0 - x1, 0.0f};
    }
    else
        kiss_fftr(config<kiss_fftr_cfg>(head, false), src, bins);
    return bins;
}

} // namespace

bool fftGetSizeComplex(int order, int flag, int, int* specSize, int* initSize, int* workSize) noexcept
{
    return getSize(false, order, flag, specSize, initSize, workSize);
}

bool fftGetSizeReal(int order, int flag, int, int* specSize, int* initSize, int* workSize) noexcept
{
    return getSize(true, order, flag, specSize, initSize, workSize);
}

void* fftInitComplex(int order, int flag, int, void* specBlock, void*) noexcept
{
    return init(false, order, flag, specBlock);
}

void* fftInitReal(int order, int flag, int, void* specBlock, void*) noexcept
{
    return init(true, order, flag, specBlock);
}

int fftLength(const void* spec) noexcept
{
    // Tries the complex magic, then the real one, so either kind of set-up reports its length.
    const SpecHeader* head = header(spec, kComplexMagic);
    if (!head)
        head = header(spec, kRealMagic);
    return head ? head->length : 0;
}

bool fftForwardComplex(const float* src, float* dst, const void* spec, void* work) noexcept
{
    return complexTransform(src, dst, spec, work, false);
}

bool fftInverseComplex(const float* src, float* dst, const void* spec, void* work) noexcept
{
    return complexTransform(src, dst, spec, work, true);
}

bool fftForwardRealToCCS(const float* src, float* dst, const void* spec, void* work) noexcept
{
    const SpecHeader* head = header(spec, kRealMagic);
    if (!head || !work || !src || !dst)
        return false;
    const int n = head->length;
    const kiss_fft_cpx* bins = realBins(src, head, work);
    // Example, N = 4: k runs 0 .. 2, filling 6 floats (N + 2), including the imaginary parts of
    // bins 0 and N/2 as produced.
    for (int k = 0; k <= n / 2; ++k)
    {
        dst[2 * k] = bins[k].r;
        dst[2 * k + 1] = bins[k].i;
    }
    scale(dst, n + 2, head->forwardScale);
    return true;
}

bool fftForwardRealToPerm(const float* src, float* dst, const void* spec, void* work) noexcept
{
    const SpecHeader* head = header(spec, kRealMagic);
    if (!head || !work || !src || !dst)
        return false;
    const int n = head->length;
    const kiss_fft_cpx* bins = realBins(src, head, work);
    // Bins 0 and N/2 of a real input are real, so Perm drops their imaginary parts; N = 4 gives
    // {Re X0, Re X2, Re X1, Im X1}.
    dst[0] = bins[0].r;
    // For N = 2 the loop below is empty and dst is {X(0), X(1)}.
    dst[1] = bins[n / 2].r;
    for (int k = 1; k < n / 2; ++k)
    {
        dst[2 * k] = bins[k].r;
        dst[2 * k + 1] = bins[k].i;
    }
    scale(dst, n, head->forwardScale);
    return true;
}

bool fftInversePermToReal(const float* src, float* dst, const void* spec, void* work) noexcept
{
    const SpecHeader* head = header(spec, kRealMagic);
    if (!head || !work || !src || !dst)
        return false;
    const int n = head->length;
    auto* bins = static_cast<kiss_fft_cpx*>(work);
    // Unpacks Perm into N/2 + 1 bins in work; N = 4 gives {src0, 0}, {src2, src3}, {src1, 0}. All
    // of src is read before dst is written, which lets them be the same array.
    bins[0] = {src[0], 0.0f};
    bins[n / 2] = {src[1], 0.0f};
    for (int k = 1; k < n / 2; ++k)
        bins[k] = {src[2 * k], src[2 * k + 1]};
    // Unscaled two-point inverse: bins {4, 2} give {6, 2}, twice the input {3, 1}; with
    // kFftDivInverseByN the scale of 0.5 restores {3, 1}.
    if (realByHand(true, n))
    {
        dst[0] = bins[0].r + bins[1].r;
        dst[1] = bins[0].r - bins[1].r;
    }
    else
        kiss_fftri(config<kiss_fftr_cfg>(head, true), bins, dst);
    scale(dst, n, head->inverseScale);
    return true;
}

} // namespace ipp
