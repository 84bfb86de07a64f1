// A function word's operation over the automatic-differentiation type of the checks: the
// row's own operation (words.h writes each once, for any number type).
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "expression/words.h"

namespace check {

// The value of word `row` for argument a, by the word's own operation on doubles; d is the
// word's digit (0 where it has none).
inline double apply(std::size_t row, double a, int d) { return words::kWords[row].op(a, d); }

// The same over the automatic-differentiation type: the word's one operation (its row in
// words::kRows) gives the derivatives by the rules of calculus; the value part is the word's
// own double (the rules keep the value but for the sign of a zero result, which the word's
// operation decides).
template <class T>
T apply(std::size_t row, const T& a, int d) {
  T r = words::apply(row, a, d);
  r.set_root(apply(row, static_cast<double>(a), d));
  return r;
}

}  // namespace check
