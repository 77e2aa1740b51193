#pragma once

// Filters and an ordering for lists of complex roots.

#include "dsp/Complex.h"

// Copies, in order, the entries with re <= 0; returns how many.
int keepLeftHalfPlane(const Complex* input, Complex* output, int count);
// Copies, in order, the entries with im >= 0; returns how many.
int keepUpperHalfPlane(const Complex* input, Complex* output, int count);
// Sets im to 0 wherever |im| < tolerance.
void clearSmallImaginary(Complex* values, int count, double tolerance);
// True when a goes before b: by real part, then by imaginary part.
bool compareComplex(const Complex& a, const Complex& b);
// Sorts by compareComplex.
void sortComplex(Complex* values, int count);
// The product of the entries that are not infinite, starting from 1.
Complex productOfFinite(const Complex* values, int count);
// Copies the entries that are not infinite; returns how many.
int copyFinite(const Complex* input, Complex* output, int count);
// The number of entries that are not infinite.
int countFinite(const Complex* values, int count);
