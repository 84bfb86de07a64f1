// The roots of a polynomial with double coefficients taken as exact, each in a ball proven
// to hold it: the simple ones isolated by Arb's root finder and validated, a multiple one
// (where the discriminant is exactly 0) from its exact rational formula. Below the
// calculator and its check: the cubic solver finds with them the roots its own search
// cannot reach, and the check proves its references with them.
#pragma once

#include <optional>
#include <vector>

#include "proven/ball.h"

namespace proven {

struct Root {
  Ball re, im;  // im is exactly 0 for a real root
  bool real() const { return im.exact() && im.holdsZero(); }
  // The nearest doubles.
  double reDouble() const { return re.mid(); }
  double imDouble() const { return real() ? 0.0 : im.mid(); }
};

// Every root of k[0] x^n + ... + k[n] (k[0] not 0, n of 1 to 3), counted with multiplicity:
// the real ones in ascending order, then each complex pair, the positive imaginary part
// first. Each part is known to 2^-70 of the root's size or better. Nothing where a
// coefficient is not finite, or the roots cannot be certified (which the degrees of the
// tools do not meet).
std::optional<std::vector<Root>> polynomialRoots(const std::vector<double>& k);

// The real roots of a x^3 + b x^2 + c x + d, as the nearest doubles, in ascending order and
// counted with multiplicity.
std::optional<std::vector<double>> realRoots(double a, double b, double c, double d);

}  // namespace proven
