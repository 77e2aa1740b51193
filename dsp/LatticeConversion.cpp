/*
 * Converts between a lattice form (gain, then reflection coefficients) and a gain-scaled direct
 * polynomial using the step-up and step-down recursions. Each direction works on monic
 * coefficients in a scratch vector and puts the gain in p[0].
 */
#include "dsp/LatticeConversion.h"

#include <vector>

void reflectionToPolynomial(const double* k, int M, double* p)
{
    const double gain = k[0];
    p[0] = gain;
    if (M < 1)
        return;
    std::vector<double> alpha(static_cast<std::size_t>(M) + 1, 0.0);
    std::vector<double> previous(alpha.size(), 0.0);
    for (int m = 1; m <= M; ++m)
    {
        // Each order is built from the previous order's coefficients, so those are copied before
        // being overwritten. For M = 2 and k = {g, k1, k2}, alpha becomes {k1} and then {k1 + k2
        // k1, k2}.
        previous = alpha;
        alpha[m] = k[m];
        for (int i = 1; i < m; ++i)
            alpha[i] = previous[i] + k[m] * previous[m - i];
    }
    for (int i = 1; i <= M; ++i)
        p[i] = gain * alpha[i];
}

void polynomialToReflection(const double* p, int M, double* k)
{
    if (M >= 1)
    {
        std::vector<double> alpha(static_cast<std::size_t>(M) + 1, 0.0);
        std::vector<double> lower(alpha.size(), 0.0);
        for (int i = 1; i <= M; ++i)
            alpha[i] = p[i] / p[0];
        for (int m = M; m >= 1; --m)
        {
            k[m] = alpha[m];
            if (m > 1)
            {
                for (int i = 1; i < m; ++i)
                    lower[i] = (alpha[i] - k[m] * alpha[m - i]) / (1.0 - k[m] * k[m]);
                for (int i = 1; i < m; ++i)
                    alpha[i] = lower[i];
            }
        }
    }
    k[0] = p[0];
}
