// The few functions the analysis writes results of, from IEEE-754 operations alone: the C
// library's logarithm and hypotenuse differ in the last bit between processors (32-bit x86
// takes them from the x87 unit), and the analysis writes the same digits on every one.
#pragma once

#include <complex>

namespace itersolve {

// The natural logarithm of a finite x > 0, within two units in the last place; -inf at 0.
double portableLog(double x);

// -log10(radius): the digits a sweep gains where the changes shrink by `radius`.
double digitsPerSweep(double radius);

// |z|, scaled so that no square overflows or underflows.
double modulus(std::complex<double> z);

} // namespace itersolve
