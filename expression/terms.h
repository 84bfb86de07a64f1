// The grammar above the words, written once for every reader of a text: the split into
// terms and the precedence fold that joins their values. The module folds numbers with it
// (composite2), the compiled form folds nodes of its graph, and the domain checks walk the
// same terms.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "expression/words.h"

namespace terms {

// Splits the NUL-terminated text fn into terms and calls visit(term, separator) for each,
// in text order: a term runs up to the next separator, which is passed on, or to the end of
// the text (separator 0). A separator that is the last character starts no further term; an
// empty text is one empty term, and a leading separator or two in a row make an empty term.
// The term is a view into fn. Stops at, and returns false on, the first visit that returns
// false.
template <class Visit>
bool forEachTerm(const char* fn, Visit visit) {
  const char* start = fn;
  for (;;) {
    const char* e = start;
    while (*e != '\0' && !words::isSeparator(*e)) ++e;
    if (!visit(std::string_view(start, std::size_t(e - start)), *e)) return false;
    if (*e == '\0' || e[1] == '\0') return true;
    start = e + 1;
  }
}

// A short row of values kept in place, a long one on the heap.
template <class T, std::size_t N = 32>
class Row {
 public:
  void push(T v) {
    if (n_ < N) {
      few_[n_] = v;
    } else {
      if (n_ == N) many_.assign(few_, few_ + N);
      many_.push_back(v);
    }
    ++n_;
  }
  std::size_t size() const { return n_; }
  T operator[](std::size_t i) const { return n_ <= N ? few_[i] : many_[i]; }

 private:
  T few_[N];
  std::vector<T> many_;
  std::size_t n_ = 0;
};

// The value of the text fn: term(view) gives each term's value, called once per term in text
// order (terms after a "{" included); join(op, a, b) applies an operator. Operator number i
// joins term values i and i + 1 ("{" records no operator, so the terms after one shift and
// the last ones take no part); runs of "*" and "/" are joined first, left to right, and the
// groups they make are then added and subtracted left to right. When the text ends in an
// operator, `missing` stands for the term after it.
template <class T, class Term, class Join>
T fold(const char* fn, Term term, Join join, T missing) {
  Row<T> values;
  Row<char> ops;
  forEachTerm(fn, [&](std::string_view t, char separator) {
    if (words::isOperator(separator)) ops.push(separator);
    values.push(term(t));
    return true;
  });
  auto entry = [&](std::size_t i) { return i < values.size() ? values[i] : missing; };

  const std::size_t k = ops.size();
  T sum{};
  bool started = false;
  char pending = 0;  // the operator that joins the next group to the sum
  // Term values i to last, joined by the products between them, into the sum.
  auto group = [&](std::size_t i, std::size_t last) {
    T v = entry(i);
    for (std::size_t a = i; a < last; ++a) v = join(ops[a], v, entry(a + 1));
    sum = started ? join(pending, sum, v) : v;
    started = true;
  };
  std::size_t i = 0;
  while (i < k) {
    std::size_t a = i;  // the first "+" or "-" from operator i on
    while (a < k && words::isProduct(ops[a])) ++a;
    group(i, a);
    if (a == k) return sum;  // the text ends in a run of products
    pending = ops[a];
    i = a + 1;
  }
  group(k, k);
  return sum;
}

}  // namespace terms
