// The function language over the automatic-differentiation type of the checks: each word's
// one operation (its row in words::kRows) and each operator give the derivatives by the
// rules of calculus, and the value part is the module's own double (the rules keep the
// value but for the sign of a zero result, which the module's operation decides).
#pragma once

#include <boost/math/differentiation/autodiff.hpp>
#include <cstddef>

#include "expression/compiled_ops.h"
#include "expression/reading.h"
#include "expression/words.h"

namespace check {

// The value of word `row` for argument a, by the word's own operation on doubles; d is the
// word's digit (0 where it has none).
inline double apply(std::size_t row, double a, int d) { return words::kWords[row].op(a, d); }

// The same over the automatic-differentiation type.
template <class T>
T apply(std::size_t row, const T& a, int d) {
  T r = words::apply(row, a, d);
  r.set_root(apply(row, static_cast<double>(a), d));
  return r;
}

}  // namespace check

namespace reading {

template <class R, std::size_t N>
struct Arithmetic<boost::math::differentiation::detail::fvar<R, N>> {
  using T = boost::math::differentiation::detail::fvar<R, N>;
  static T word(std::size_t row, const T& a, int d) { return check::apply(row, a, d); }
  static T join(char op, const T& a, const T& b) {
    using std::pow;
    T r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '^' ? T(pow(a, b)) : a / b;
    r.set_root(exprops::apply(op, static_cast<double>(a), static_cast<double>(b)));
    return r;
  }
};

}  // namespace reading
