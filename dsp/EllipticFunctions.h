#pragma once

// Jacobi elliptic functions by descending Landen transformations. Arguments u are in units of
// the quarter period K.

#include "dsp/Complex.h"

// The number of Landen steps every internal evaluation uses.
inline constexpr int kLandenSteps = 7;

// Writes M descending Landen moduli of k into v.
void landenSequence(double k, int M, double* v);
// The complete elliptic integrals K(k) and K(k'), k' = sqrt(1 - k^2), over M Landen steps.
void ellipticK(double k, double* K, double* Kprime, int M);
// cd(uK, k)
Complex ellipticCd(Complex u, double k);
// sn(uK, k)
Complex ellipticSn(Complex u, double k);
// The u with cd(uK, k) = w, reduced to the fundamental period.
Complex inverseEllipticCd(Complex w, double k);
// The u with sn(uK, k) = w.
Complex inverseEllipticSn(Complex w, double k);
