// The arithmetic that the words (words.h), the operators and the domain rules share between
// the module as the text is read (expression.cpp) and its compiled form (compiled.cpp), so
// that both give the same bits.
#pragma once

#include <cmath>
#include <cstdint>

namespace exprops {

// a to the whole power d (0 to 9) by right-to-left binary exponentiation; never std::pow,
// whose rounding differs for exponents of 3 and more.
// Written for any number type with * (the checks use it on automatic-differentiation numbers).
template <class T>
T power(T x, int d) {
  T y = (d & 1) ? x : T(1.0);
  while (d >>= 1) {
    x = x * x;
    if (d & 1) y = y * x;
  }
  return y;
}

// The whole powers above 9, which no word of the function language writes (the usual
// notation's x^12), are std::pow's on doubles: correctly rounded but for rare cases, where
// repeated products lose a little at each step (x^1000 at 1.001 by some 165 units in the last
// place). From 0 to 9, the words' own products.
inline constexpr int kLongestProduct = 9;
inline double power(double x, int d) { return d > kLongestProduct ? std::pow(x, double(d)) : power<double>(x, d); }

// 1 / a^d: for d from 0 to 9 the words' ^_d(, 1 divided by the products; above, std::pow's
// a^-d, rounded once.
template <class T>
T inversePower(const T& a, int d) {
  return T(1.0) / power(a, d);
}
inline double inversePower(double a, int d) {
  return d > kLongestProduct ? std::pow(a, -double(d)) : 1.0 / power<double>(a, d);
}

// The logarithms to bases 10 and 2: the library's on doubles; on other number types (the
// checks' balls and automatic differentiation, which give their own where they have one) the
// natural logarithm divided by that of the base.
inline double log10(double a) { return std::log10(a); }
inline double log2(double a) { return std::log2(a); }
template <class T>
T log10(const T& a) {
  using std::log;
  return log(a) / log(T(10.0));
}
template <class T>
T log2(const T& a) {
  using std::log;
  return log(a) / log(T(2.0));
}

// The hyperbolic tangent and the inverse hyperbolic functions: the library's on doubles; on
// other number types the forms by log and exp, with the sign taken apart where it cancels
// (automatic differentiation, whose own versions end the program at the edges of their
// domains); the checks' balls and the scans' intervals specialize them.
inline double tanh(double a) { return std::tanh(a); }
inline double asinh(double a) { return std::asinh(a); }
inline double acosh(double a) { return std::acosh(a); }
inline double atanh(double a) { return std::atanh(a); }
template <class T>
T tanh(const T& a) {
  using std::exp;
  const bool negative = static_cast<double>(a) < 0;
  const T e = exp(T(negative ? 2.0 : -2.0) * a);
  const T t = (T(1.0) - e) / (T(1.0) + e);
  return negative ? T(0.0) - t : t;
}
template <class T>
T asinh(const T& a) {
  using std::log, std::sqrt;
  const T s = sqrt(a * a + T(1.0));
  return static_cast<double>(a) < 0 ? T(0.0) - log(s - a) : log(a + s);
}
template <class T>
T acosh(const T& a) {
  using std::log, std::sqrt;
  return log(a + sqrt(a - T(1.0)) * sqrt(a + T(1.0)));
}
template <class T>
T atanh(const T& a) {
  using std::log;
  return (log(T(1.0) + a) - log(T(1.0) - a)) * T(0.5);
}

// The operators. Addition and multiplication name the left operand's NaN when both are NaN
// (what the hardware gives for the written order), so the result never depends on how the
// compiler orders the operands.
inline double add(double a, double b) { return a != a ? a + a : a + b; }
inline double mul(double a, double b) { return a != a ? a + a : a * b; }
inline double sub(double a, double b) { return a - b; }
inline double div(double a, double b) { return a / b; }
// A power that is not whole, in the usual notation.
inline double pow(double a, double b) { return std::pow(a, b); }
inline double apply(char op, double a, double b) {
  switch (op) {
    case '^':
      return pow(a, b);
    case '+':
      return add(a, b);
    case '-':
      return sub(a, b);
    case '*':
      return mul(a, b);
    default:
      return div(a, b);
  }
}

// The whole-number test of the domain rules: p = a / 1.57 is whole when it is finite, lies
// in the 32-bit signed range and equals its truncation. Returns 0 (not whole), 1 (odd) or
// 2 (even); odd and even hold for either sign.
inline int wholeKind(double a) {
  double p = a / 1.57;
  if (!(p >= -2147483648.0 && p <= 2147483647.0)) return 0;
  std::int32_t q = std::int32_t(p);
  if (p - double(q) != 0) return 0;
  return (q % 2 != 0) ? 1 : 2;
}
// The usual notation's domain of a power a^b that is not whole: a negative base only with a
// whole exponent, and a base of 0 only with an exponent of 0 or more (a negative one divides
// by 0). Ordered comparisons: a NaN passes.
inline bool powerRejects(double a, double b) {
  return (a < 0 && (b < std::trunc(b) || b > std::trunc(b))) || (a == 0 && b < 0);
}

inline bool wholeOdd(double a) { return wholeKind(a) == 1; }
inline bool wholeEven(double a) { return wholeKind(a) == 2; }

}  // namespace exprops
