#pragma once

// Conversions between a polynomial g (1, alpha_1 .. alpha_M) and its lattice form: the gain g
// followed by the M reflection coefficients.

// k[0] is the gain, k[1..M] the reflection coefficients; writes p[0..M].
void reflectionToPolynomial(const double* k, int M, double* p);

// The inverse: writes k[0] = p[0] and k[1..M]; for M < 1 only k[0]. Every |k| must stay below 1.
void polynomialToReflection(const double* p, int M, double* k);
