// The equation solvers' checks: every root of the polynomial, complex ones included, each
// within a few units in the last place of the exact root of the typed coefficients, and why
// the tools' printed roots differ.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "console/results.h"
#include "check/format.h"

namespace check {

// The roots of the polynomial with these coefficients (highest power first, the first not
// 0), counted with multiplicity: real ones in ascending order, then each complex pair with
// the positive imaginary part first. The coefficients are taken as exact.
std::vector<std::complex<double>> polynomialRoots(const std::vector<double>& coefficients);

// "check: root V" for each root: V is RE, or RE+IMi / RE-IMi, each part the shortest decimal
// that reads back as its double.
std::string rootLine(std::complex<double> root);

// The quadratic solver's check for a x^2 + b x + c (a not 0).
Lines checkQuadratic(double a, double b, double c);

// The cubic solver's check for a dialogue that read a x^3 + b x^2 + c x + d (a not 0), with
// the roots the tool printed, if any.
Lines checkCubic(const CubicResult& dialogue);

}  // namespace check
