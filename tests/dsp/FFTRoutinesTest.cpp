/*
 * Checks the FFT routines against a direct DFT and against each other. Forward transforms divide
 * by n, and the real ones store a packed spectrum: DC in slot 0, the Nyquist bin in slot 1, then
 * the real and imaginary parts of bins 1 to n/2 - 1 in pairs. The tests also cover inverse round
 * trips and the scrambled and bit-reversed bin orders that DIF passes leave. They check that
 * unsupported lengths are refused without touching the data, and that the set-up helpers build
 * scaled transforms through the ipp wrappers.
 */
#include "dsp/FFTRoutines.h"
#include "dsp/FFTSetup.h"
#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include "common/DirectDft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using testing_dft::directDft;
using testing_dft::directRealDft;
using testing_dft::randomSignal;

namespace
{
std::vector<float> signal(int n, const std::function<double(int)>& f)
{
    std::vector<float> v(n);
    for (int t = 0; t < n; ++t)
        v[t] = static_cast<float>(f(t));
    return v;
}

// The packed spectrum of x (divided by n) computed directly.
std::vector<float> directPacked(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    const auto X = directRealDft(x);
    std::vector<float> p(n);
    p[0] = static_cast<float>(X[0].real() / n);
    // The Nyquist bin of a real signal is real, so it fits in slot 1, where bin 0's zero imaginary
    // part would otherwise go.
    p[1] = static_cast<float>(X[n / 2].real() / n);
    for (int k = 1; k < n / 2; ++k)
    {
        p[2 * k] = static_cast<float>(X[k].real() / n);
        p[2 * k + 1] = static_cast<float>(X[k].imag() / n);
    }
    return p;
}

void expectNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " slot " << i << " of " << a.size();
}

// Only the given slots are non-zero.
void expectSlots(const std::vector<float>& spectrum, std::vector<std::pair<int, float>> slots,
                 const char* what)
{
    std::vector<float> expected(spectrum.size(), 0.0f);
    for (auto [slot, value] : slots)
        expected[slot] = value;
    expectNear(spectrum, expected, 1e-5f, what);
}
} // namespace

TEST(RealFFT, PackedLayoutOnSimpleSignals)
{
    const double pi = std::numbers::pi;
    for (int n : {4, 8, 16, 64, 256, 2048})
    {
        std::vector<float> x = signal(n, [](int t) { return t == 0 ? 1.0 : 0.0; });
        ASSERT_TRUE(realFFT(x.data(), n));
        // An impulse has every bin equal to 1/n with no imaginary part, so slots 0 and 1 and every
        // even slot hold 1/n.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], (i < 2 || i % 2 == 0) ? 1.0f / n : 0.0f, 1e-6f)
                << "impulse " << n << " slot " << i;

        // Each signal against its known spectrum and the direct DFT.
        auto transform = [n](const std::vector<float>& in)
        {
            std::vector<float> out = in;
            EXPECT_TRUE(realFFT(out.data(), n));
            if (n <= 256) // the direct DFT is slow; larger sizes meet the known spectrum only
                expectNear(out, directPacked(in), 2e-6f, "direct DFT");
            return out;
        };
        expectSlots(transform(signal(n, [](int) { return 1.0; })), {{0, 1.0f}}, "constant");
        // Samples alternating in sign put all their energy in the Nyquist bin, slot 1.
        expectSlots(transform(signal(n, [](int t) { return t % 2 == 0 ? 1.0 : -1.0; })), {{1, 1.0f}},
                    "alternating");
        // At most 16 frequencies are tried per size. A cosine at bin k puts half its amplitude in
        // slot 2k, and a sine puts -0.5 in slot 2k + 1 because the forward transform uses the
        // negative exponent.
        for (int k = 1; k < n / 2; k += std::max(1, n / 16))
        {
            expectSlots(transform(signal(n, [&](int t) { return std::cos(2 * pi * k * t / n); })),
                        {{2 * k, 0.5f}}, "cosine");
            expectSlots(transform(signal(n, [&](int t) { return std::sin(2 * pi * k * t / n); })),
                        {{2 * k + 1, -0.5f}}, "sine");
        }
    }
    std::vector<float> two = {3.0f, 1.0f};
    // For n = 2 the result is DC (3 + 1)/2 = 2 and Nyquist (3 - 1)/2 = 1.
    ASSERT_TRUE(realFFT(two.data(), 2));
    EXPECT_EQ(two, (std::vector<float>{2.0f, 1.0f}));
}

TEST(RealFFT, MatchesTheDirectDftAtEverySize)
{
    for (int order = 1; order <= 12; ++order)
    {
        // Orders 1 to 12 give sizes 2 to 4096, and every variant must land on the same packed
        // layout as realFFT.
        const int n = 1 << order;
        const std::vector<float> x = randomSignal(n, order);
        std::vector<float> packed = x, unpacked = x, viaComplex = x, splitRadix = x, difPacked = x;
        ASSERT_TRUE(realFFT(packed.data(), n));
        expectNear(packed, directPacked(x), 2e-6f, "packed");

        ASSERT_TRUE(realFFTViaComplex(viaComplex.data(), n));
        expectNear(viaComplex, packed, 2e-6f, "via complex");
        ASSERT_TRUE(splitRadixRealFFTPacked(splitRadix.data(), n));
        expectNear(splitRadix, packed, 2e-6f, "split radix packed");
        ASSERT_TRUE(realFFTDIFPacked(difPacked.data(), n));
        expectNear(difPacked, packed, 2e-6f, "DIF packed");

        // The unpacked layout keeps the real parts of bins 0 to n/2 in the first half and puts the
        // imaginary part of bin k at slot n - k.
        ASSERT_TRUE(realFFTUnpacked(unpacked.data(), n));
        const auto X = directRealDft(x);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(unpacked[k], X[k].real() / n, 2e-6) << n << " re " << k;
        for (int k = 1; k < n / 2; ++k)
            EXPECT_NEAR(unpacked[n - k], X[k].imag() / n, 2e-6) << n << " im " << k;
    }
}

TEST(RealFFT, InversesGiveTheSamplesBack)
{
    for (int n : {2, 4, 32, 1024})
    {
        const std::vector<float> x = randomSignal(n, n);
        std::vector<float> a = x;
        realFFTViaComplex(a.data(), n);
        ASSERT_TRUE(realInverseFFTViaComplex(a.data(), n));
        expectNear(a, x, 1e-5f, "via complex");

        std::vector<float> b = x;
        splitRadixRealFFT(b.data(), n);
        ASSERT_TRUE(splitRadixInverseRealFFT(b.data(), n));
        expectNear(b, x, 1e-5f, "split radix");
    }
}

TEST(RealFFT, DifOrderHoldsTheScrambledBins)
{
    const int n = 16;
    const std::vector<float> x = randomSignal(n, 9);
    std::vector<float> packed = x, dif = x;
    realFFT(packed.data(), n);
    // The DIF variant leaves DC and Nyquist in place but stores bin scrambledPairIndex(i, n/2) at
    // pair i, and the values must match bit for bit.
    ASSERT_TRUE(realFFTDIF(dif.data(), n));
    EXPECT_EQ(dif[0], packed[0]);
    EXPECT_EQ(dif[1], packed[1]);
    for (int i = 1; i < n / 2; ++i)
    {
        const int bin = scrambledPairIndex(i, n / 2);
        EXPECT_EQ(dif[2 * i], packed[2 * bin]) << i;
        EXPECT_EQ(dif[2 * i + 1], packed[2 * bin + 1]) << i;
    }
}

TEST(RealFFT, UnsupportedLengthsLeaveTheDataAlone)
{
    for (int n : {0, 1, 3, 6, 12, -4})
    {
        std::vector<float> x(16, 0.25f);
        // Zero, one, non-powers of two and negative lengths all fail here; a length of 1 is
        // refused even though complexFFTForward accepts it below.
        EXPECT_FALSE(realFFT(x.data(), n)) << n;
        EXPECT_FALSE(realFFTUnpacked(x.data(), n)) << n;
        EXPECT_FALSE(realFFTViaComplex(x.data(), n)) << n;
        EXPECT_FALSE(splitRadixInverseRealFFT(x.data(), n)) << n;
        EXPECT_EQ(x, std::vector<float>(16, 0.25f)) << n;
    }
    std::vector<float> x(16, 0.25f);
    EXPECT_FALSE(complexFFTForward(x.data(), 6));
    EXPECT_FALSE(complexFFTPassesDIT(x.data(), 3));
    EXPECT_EQ(x, std::vector<float>(16, 0.25f));
}

TEST(ComplexFFT, ForwardInverseAndPasses)
{
    for (int n : {1, 2, 8, 256})
    {
        const std::vector<float> a = randomSignal(2 * n, n + 1);
        std::vector<std::complex<double>> z(n);
        for (int i = 0; i < n; ++i)
            z[i] = {a[2 * i], a[2 * i + 1]};
        const auto Z = directDft(z);

        std::vector<float> forward = a;
        ASSERT_TRUE(complexFFTForward(forward.data(), n));
        for (int k = 0; k < n; ++k)
        {
            EXPECT_NEAR(forward[2 * k], Z[k].real() / n, 1e-5) << n;
            EXPECT_NEAR(forward[2 * k + 1], Z[k].imag() / n, 1e-5) << n;
        }
        // Unscaled inverse of the scaled forward: the input again.
        ASSERT_TRUE(complexFFTInverse(forward.data(), n));
        expectNear(forward, a, 1e-5f, "inverse");

        // DIF passes leave the bins in bit-reversed order; DIT passes take that order back.
        std::vector<float> dif = a;
        ASSERT_TRUE(complexFFTPassesDIF(dif.data(), n));
        for (int k = 0; k < n; ++k)
        {
            const int r = bitReverse(k, n);
            // The passes do not scale, so the bins are n times the scaled ones and the tolerance
            // grows with n.
            EXPECT_NEAR(dif[2 * r], Z[k].real(), 1e-4 * n) << n;
            EXPECT_NEAR(dif[2 * r + 1], Z[k].imag(), 1e-4 * n) << n;
        }
        // DIF followed by DIT, with no scaling in either, returns the input multiplied by n.
        ASSERT_TRUE(complexFFTPassesDIT(dif.data(), n));
        for (int i = 0; i < 2 * n; ++i)
            EXPECT_NEAR(dif[i], a[i] * n, 1e-4 * n) << n;
    }
}

TEST(ComplexFFT, SplitStepsAreInverses)
{
    const int n = 8;
    const std::vector<float> a = randomSignal(2 * n, 17);
    std::vector<float> b = a;
    // The forward split step and its inverse undo each other up to rounding.
    realSplitForward(b.data(), n);
    realSplitInverse(b.data(), n);
    expectNear(b, a, 1e-6f, "split");
}

TEST(FFTIndices, BitReverseAndScrambledPairs)
{
    struct Case
    {
        int value, n, reversed;
    };
    // bitReverse reverses the low log2(n) bits: 1 of 8 is 001 → 100 = 4, and 5 of 16 is 0101 →
    // 1010 = 10. n = 1 has no bits, so it gives 0.
    const Case cases[] = {{0, 8, 0}, {1, 8, 4}, {3, 8, 6}, {6, 8, 3}, {1, 2, 1}, {5, 16, 10}, {1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(bitReverse(c.value, c.n), c.reversed) << c.value << "/" << c.n;

    const std::vector<int> four = {2, 1, 3};
    const std::vector<int> eight = {4, 2, 6, 1, 7, 3, 5};
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(scrambledPairIndex(i, 4), four[i - 1]) << i;
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(scrambledPairIndex(i, 8), eight[i - 1]) << i;

    std::vector<float> pairs = {0, 0, 1, 1, 2, 2, 3, 3};
    // For four pairs only pairs 1 and 2 swap places, since 0 and 3 are their own reversals.
    complexBitReverse(pairs.data(), 4);
    EXPECT_EQ(pairs, (std::vector<float>{0, 0, 2, 2, 1, 1, 3, 3}));
}

TEST(FFTSetup, SetUpsDeliverScaledTransforms)
{
    const int order = 11, n = 2048;
    FFTSetup real;
    createRealFFTSpec(&real.spec, order, 1, 1, &real.work);
    ASSERT_NE(real.spec, nullptr);
    ASSERT_NE(real.work, nullptr);
    const std::vector<float> x =
        signal(n, [](int t) { return std::cos(2 * std::numbers::pi * 10 * t / 2048); });
    std::vector<float> ccs(n + 2);
    ASSERT_TRUE(ipp::fftForwardRealToCCS(x.data(), ccs.data(), real.spec, real.work));
    // A cosine at bin 10 puts 0.5 in slot 20, the real part of bin 10 in the interleaved layout of
    // n + 2 floats.
    expectSlots(ccs, {{20, 0.5f}}, "real set-up");
    ipp::freeBlock(real.spec);
    ipp::freeBlock(real.work);

    FFTSetup complex;
    createComplexFFTSpec(&complex.spec, order, 1, 1, &complex.work);
    ASSERT_NE(complex.spec, nullptr);
    std::vector<float> pairs(2 * n, 0.0f);
    pairs[0] = 1.0f; // an impulse: every bin 1/n
    ASSERT_TRUE(ipp::fftForwardComplex(pairs.data(), pairs.data(), complex.spec, complex.work));
    for (int k = 0; k < n; ++k)
        EXPECT_FLOAT_EQ(pairs[2 * k], 1.0f / n);
    ipp::freeBlock(complex.spec);
    ipp::freeBlock(complex.work);

    // Both pointers start non-null, so the test shows that a refused order clears them to null.
    FFTSetup bad{reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
    createRealFFTSpec(&bad.spec, 40, 1, 1, &bad.work);
    EXPECT_EQ(bad.spec, nullptr);
    EXPECT_EQ(bad.work, nullptr);
}
