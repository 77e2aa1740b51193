/*
 * directDft sums every input sample against every output bin, with no 1/n factor in either
 * direction, so an inverse of a forward transform gives n times the input. directRealDft widens
 * float samples to complex doubles and forwards them, and randomSignal makes seeded uniform input
 * in [-1, 1].
 */
#pragma once

// A plain O(n^2) DFT in double precision: the reference the FFT tests compare against.

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace testing_dft
{

inline std::vector<std::complex<double>> directDft(const std::vector<std::complex<double>>& x,
                                                   bool inverse = false)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum = 0.0;
        for (size_t t = 0; t < n; ++t)
        {
            // Reducing k*t modulo n keeps the angle within one turn, which keeps cos and sin
            // accurate for large n; for n = 8, k = 3, t = 5 the product 15 becomes 7, so the
            // forward angle is -2π·7/8.
            const double angle =
                sign * 2.0 * std::numbers::pi * static_cast<double>((k * t) % n) / static_cast<double>(n);
            sum += x[t] * std::complex<double>(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

inline std::vector<std::complex<double>> directRealDft(const std::vector<float>& x)
{
    std::vector<std::complex<double>> c(x.begin(), x.end());
    return directDft(c);
}

inline std::vector<float> randomSignal(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& f : v)
        f = dist(rng);
    return v;
}

} // namespace testing_dft
