// Forward-mode automatic differentiation over doubles: a value and its derivative carried
// together through the one reading of a function (reading.h, standard.h), each word by the
// rules of calculus. The value part is the module's own double, bit for bit; the derivative
// is NaN where it does not exist (mod( at a corner) and infinite at a vertical tangent
// (sr( at 0).
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "expression/compiled_ops.h"
#include "expression/reading.h"
#include "expression/words.h"

namespace dual {

struct Dual {
  double v = 0;  // the value
  double d = 0;  // its derivative with respect to x

  Dual() = default;
  Dual(double value) : v(value) {}  // NOLINT(google-explicit-constructor): a constant
  Dual(double value, double derivative) : v(value), d(derivative) {}

  // The variable itself at x: x, with derivative 1.
  static Dual variable(double x) { return {x, 1}; }
  // The value, for the forms that take a sign apart (exprops::tanh, asinh).
  explicit operator double() const { return v; }

  friend Dual operator+(const Dual& a, const Dual& b) { return {a.v + b.v, a.d + b.d}; }
  friend Dual operator-(const Dual& a, const Dual& b) { return {a.v - b.v, a.d - b.d}; }
  friend Dual operator-(const Dual& a) { return {-a.v, -a.d}; }
  friend Dual operator*(const Dual& a, const Dual& b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
  friend Dual operator/(const Dual& a, const Dual& b) {
    return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)};
  }
};

inline Dual sin(const Dual& a) { return {std::sin(a.v), std::cos(a.v) * a.d}; }
inline Dual cos(const Dual& a) { return {std::cos(a.v), -std::sin(a.v) * a.d}; }
inline Dual tan(const Dual& a) {
  const double c = std::cos(a.v);
  return {std::tan(a.v), a.d / (c * c)};
}
inline Dual exp(const Dual& a) {
  const double e = std::exp(a.v);
  return {e, e * a.d};
}
inline Dual log(const Dual& a) { return {std::log(a.v), a.d / a.v}; }
inline Dual sqrt(const Dual& a) {
  const double r = std::sqrt(a.v);
  return {r, a.d == 0 ? 0.0 : a.d / (2 * r)};
}
// |a| has no derivative where a is 0 and moving, a corner.
inline Dual fabs(const Dual& a) {
  if (a.v == 0) return {0.0, a.d == 0 ? 0.0 : std::numeric_limits<double>::quiet_NaN()};
  return {std::fabs(a.v), a.v < 0 ? -a.d : a.d};
}
// The inverse trigonometric and the hyperbolic functions of the usual notation (tanh, the
// inverse hyperbolic ones and the logarithms to bases 10 and 2 go by their forms in
// compiled_ops.h, through the functions here). At the ends of asin's and acos's domain the
// derivative is infinite, a vertical tangent.
inline Dual asin(const Dual& a) { return {std::asin(a.v), a.d / std::sqrt(1 - a.v * a.v)}; }
inline Dual acos(const Dual& a) { return {std::acos(a.v), -a.d / std::sqrt(1 - a.v * a.v)}; }
inline Dual atan(const Dual& a) { return {std::atan(a.v), a.d / (1 + a.v * a.v)}; }
inline Dual sinh(const Dual& a) { return {std::sinh(a.v), std::cosh(a.v) * a.d}; }
inline Dual cosh(const Dual& a) { return {std::cosh(a.v), std::sinh(a.v) * a.d}; }
// a to a power that is not whole (the usual notation's ^): for a constant exponent the rule of
// powers, which also holds for a negative base; otherwise through the logarithm.
inline Dual pow(const Dual& a, const Dual& b) {
  const double p = std::pow(a.v, b.v);
  if (b.d == 0) return {p, a.d == 0 ? 0.0 : b.v * std::pow(a.v, b.v - 1) * a.d};
  return {p, p * (b.d * std::log(a.v) + b.v * a.d / a.v)};
}

}  // namespace dual

namespace reading {

// The words and operators over dual numbers: the derivative by the word's one generic
// operation, the value the module's own.
template <>
struct Arithmetic<dual::Dual> {
  using T = dual::Dual;
  static T word(std::size_t row, const T& a, int d) {
    T r = words::apply(row, a, d);
    r.v = words::kWords[row].op(a.v, d);
    return r;
  }
  static T join(char op, const T& a, const T& b) {
    using dual::pow;
    T r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '^' ? pow(a, b) : a / b;
    r.v = exprops::apply(op, a.v, b.v);
    return r;
  }
};

}  // namespace reading
