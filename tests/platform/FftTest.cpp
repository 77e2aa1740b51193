/*
 * Tests the ipp FFT wrappers against a direct DFT for each of the four scaling flags. Complex
 * transforms are checked in both directions, and real transforms in the CCS and Perm packed
 * layouts, with a Perm-to-real round trip. Further checks cover in-place use and the rejection of
 * bad orders, flags, set-ups and buffers. FftBlocks prepares a set-up by getting the sizes,
 * allocating the spec and work blocks and initialising the spec inside its own block, and frees
 * both blocks at scope end.
 */
#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include "common/DirectDft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testing_dft::directDft;
using testing_dft::directRealDft;
using testing_dft::randomSignal;

namespace
{
// A set-up and work buffer made the way every caller makes them.
struct FftBlocks
{
    // spec also owns the allocated block, since initialisation must return that same block, as
    // checked below.
    void* spec = nullptr;
    void* work = nullptr;
    FftBlocks(bool real, int order, int flag)
    {
        int specSize = 0, initSize = 0, workSize = 0;
        // The init size is read but not used, because initialisation here is given no separate
        // init buffer.
        const bool ok =
            real ? ipp::fftGetSizeReal(order, flag, ipp::kAlgorithmHintFast, &specSize, &initSize, &workSize)
                 : ipp::fftGetSizeComplex(order, flag, ipp::kAlgorithmHintFast, &specSize, &initSize,
                                          &workSize);
        EXPECT_TRUE(ok);
        void* block = ipp::mallocBytes(specSize);
        work = ipp::mallocBytes(workSize);
        spec = real ? ipp::fftInitReal(order, flag, 1, block, nullptr)
                    : ipp::fftInitComplex(order, flag, 1, block, nullptr);
        EXPECT_EQ(spec, block);
    }
    ~FftBlocks()
    {
        // Frees the set-up and work blocks through the allocator that made them.
        ipp::freeBlock(spec);
        ipp::freeBlock(work);
    }
};

// The scale the wrapper should apply: for n = 8, kFftDivBySqrtN gives about 0.354 in both
// directions, while kFftDivForwardByN gives 1/8 forward and 1 inverse.
double scaleFor(int flag, int n, bool forward)
{
    if (flag == ipp::kFftDivBySqrtN)
        return 1.0 / std::sqrt(static_cast<double>(n));
    if ((flag == ipp::kFftDivForwardByN && forward) || (flag == ipp::kFftDivInverseByN && !forward))
        return 1.0 / n;
    return 1.0;
}
} // namespace

class FftFlags : public ::testing::TestWithParam<int>
{
};

TEST_P(FftFlags, ComplexMatchesTheDirectDftInBothDirections)
{
    const int flag = GetParam();
    // Orders 1 to 11 cover lengths from 2 to 2048.
    for (int order : {1, 2, 3, 5, 8, 11})
    {
        const int n = 1 << order;
        FftBlocks s(false, order, flag);
        ASSERT_EQ(ipp::fftLength(s.spec), n);
        // Two independent signals of 2n values; only the even entries are used, as the real and
        // imaginary parts.
        const std::vector<float> a = randomSignal(2 * n, order), b = randomSignal(2 * n, order + 100);
        std::vector<std::complex<double>> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = {a[2 * i], b[2 * i]};
        // The wrapper takes interleaved real and imaginary floats.
        std::vector<float> in(2 * n);
        for (int i = 0; i < n; ++i)
        {
            in[2 * i] = static_cast<float>(x[i].real());
            in[2 * i + 1] = static_cast<float>(x[i].imag());
        }
        for (bool forward : {true, false})
        {
            // The direct DFT's second argument selects the inverse transform, which matches the
            // wrapper's inverse call.
            const auto expected = directDft(x, !forward);
            const double k = scaleFor(flag, n, forward);
            // Filled with -99 so any output the transform fails to write stands out.
            std::vector<float> out(2 * n, -99.0f);
            ASSERT_TRUE(forward ? ipp::fftForwardComplex(in.data(), out.data(), s.spec, s.work)
                                : ipp::fftInverseComplex(in.data(), out.data(), s.spec, s.work));
            // The tolerance grows with length and scale: n = 2048 at scale 1 allows about 0.0205.
            const double tolerance = 1e-5 * n * k + 1e-6;
            for (int i = 0; i < n; ++i)
            {
                EXPECT_NEAR(out[2 * i], expected[i].real() * k, tolerance) << order << " bin " << i;
                EXPECT_NEAR(out[2 * i + 1], expected[i].imag() * k, tolerance) << order << " bin " << i;
            }
        }
    }
}

TEST_P(FftFlags, RealLayoutsMatchTheDirectDft)
{
    const int flag = GetParam();
    for (int order : {1, 2, 4, 7, 11})
    {
        const int n = 1 << order;
        FftBlocks s(true, order, flag);
        const std::vector<float> x = randomSignal(n, order);
        const auto expected = directRealDft(x);
        const double k = scaleFor(flag, n, true);
        const double tolerance = 1e-5 * n * k + 1e-6;

        // CCS holds bins 0 to n/2 as real and imaginary pairs, which is n + 2 floats.
        std::vector<float> ccs(n + 2, -99.0f);
        ASSERT_TRUE(ipp::fftForwardRealToCCS(x.data(), ccs.data(), s.spec, s.work));
        for (int b = 0; b <= n / 2; ++b)
        {
            EXPECT_NEAR(ccs[2 * b], expected[b].real() * k, tolerance) << order << " bin " << b;
            EXPECT_NEAR(ccs[2 * b + 1], expected[b].imag() * k, tolerance) << order << " bin " << b;
        }

        // Perm fits in n floats: [0] is the DC real part, [1] the Nyquist real part and the rest
        // bins 1 to n/2 - 1 as pairs; for n = 2 the pair loop does not run.
        std::vector<float> perm(n, -99.0f);
        ASSERT_TRUE(ipp::fftForwardRealToPerm(x.data(), perm.data(), s.spec, s.work));
        EXPECT_NEAR(perm[0], expected[0].real() * k, tolerance);
        EXPECT_NEAR(perm[1], expected[n / 2].real() * k, tolerance);
        for (int b = 1; b < n / 2; ++b)
        {
            EXPECT_NEAR(perm[2 * b], expected[b].real() * k, tolerance) << order << " bin " << b;
            EXPECT_NEAR(perm[2 * b + 1], expected[b].imag() * k, tolerance) << order << " bin " << b;
        }

        // Back again: the forward and inverse scales together make n.
        std::vector<float> back(n, -99.0f);
        ASSERT_TRUE(ipp::fftInversePermToReal(perm.data(), back.data(), s.spec, s.work));
        // For n = 16, no division gives 1 × 1 × 16 = 16, divide-forward gives 1/16 × 1 × 16 = 1
        // and the square-root flag gives 1/4 × 1/4 × 16 = 1.
        const double roundTrip = scaleFor(flag, n, true) * scaleFor(flag, n, false) * n;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], x[i] * roundTrip, 1e-4 * roundTrip) << order << " sample " << i;
    }
}

// Every parameterised test runs once for each of the four scaling flags.
INSTANTIATE_TEST_SUITE_P(AllFlags, FftFlags,
                         ::testing::Values(ipp::kFftDivForwardByN, ipp::kFftDivInverseByN,
                                           ipp::kFftDivBySqrtN, ipp::kFftNoDivision));

TEST(Fft, TransformsWorkInPlace)
{
    const int order = 6, n = 64;
    FftBlocks c(false, order, ipp::kFftDivForwardByN);
    std::vector<float> data = randomSignal(2 * n, 3), copy = data;
    std::vector<float> out(2 * n);
    ipp::fftForwardComplex(copy.data(), out.data(), c.spec, c.work);
    // The in-place result must match the out-of-place result exactly.
    ASSERT_TRUE(ipp::fftForwardComplex(data.data(), data.data(), c.spec, c.work));
    EXPECT_EQ(data, out);

    FftBlocks r(true, order, ipp::kFftDivForwardByN);
    std::vector<float> x = randomSignal(n, 4), xCopy = x, perm(n);
    ipp::fftForwardRealToPerm(xCopy.data(), perm.data(), r.spec, r.work);
    ASSERT_TRUE(ipp::fftForwardRealToPerm(x.data(), x.data(), r.spec, r.work));
    EXPECT_EQ(x, perm);
    // With kFftDivForwardByN the round-trip scale is 1, so the original signal comes back.
    ASSERT_TRUE(ipp::fftInversePermToReal(x.data(), x.data(), r.spec, r.work));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], xCopy[i], 1e-5f);
}

TEST(Fft, RejectsWhatItCannotDo)
{
    int spec = 0, init = 0, work = 0;
    // An order of 0, an order above kFftMaxOrder, a flag of 3 and a missing size output each make
    // the size query fail.
    EXPECT_FALSE(ipp::fftGetSizeComplex(0, 1, 1, &spec, &init, &work));
    EXPECT_FALSE(ipp::fftGetSizeComplex(ipp::kFftMaxOrder + 1, 1, 1, &spec, &init, &work));
    EXPECT_FALSE(ipp::fftGetSizeReal(4, 3, 1, &spec, &init, &work));
    EXPECT_FALSE(ipp::fftGetSizeReal(4, 1, 1, nullptr, &init, &work));
    // Initialisation without memory returns null.
    EXPECT_EQ(ipp::fftInitComplex(4, 1, 1, nullptr, nullptr), nullptr);

    FftBlocks complex(false, 4, 1);
    FftBlocks real(true, 4, 1);
    std::vector<float> a(64, 1.0f), b(64, 7.0f);
    // A set-up of the other kind, a missing one or a missing work buffer: nothing happens.
    EXPECT_FALSE(ipp::fftForwardComplex(a.data(), b.data(), real.spec, real.work));
    EXPECT_FALSE(ipp::fftForwardRealToPerm(a.data(), b.data(), complex.spec, complex.work));
    EXPECT_FALSE(ipp::fftForwardRealToCCS(a.data(), b.data(), nullptr, real.work));
    EXPECT_FALSE(ipp::fftInversePermToReal(a.data(), b.data(), real.spec, nullptr));
    // b is unchanged, so none of the refused calls wrote any output.
    EXPECT_EQ(b, std::vector<float>(64, 7.0f));
    EXPECT_EQ(ipp::fftLength(nullptr), 0);
}
