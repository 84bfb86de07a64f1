// Arbitrary bytes as a function text (and a point after it): every word of the table
// recognised at every position, the evaluation, both domain checks, the characters outside
// the language, and the compiled form, which must give the same bits as the module.
#include "expression/expression.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "expression/compiled.h"
#include "expression/language.h"
#include "expression/words.h"
#include "tests/fuzz/input.h"
#include "tests/support/bits.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text, double x) {
  std::fprintf(stderr, "compiled form differs (%s) for a text of %zu bytes at %a\n", what, text.size(), x);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = splitInput(data, size);
  const std::string& text = input.text;
  const std::vector<double>& xs = input.xs;
  const char* fn = text.c_str();

  // Every word of the table at every position, and the separators.
  int accepted = 0;
  for (int i = -1; i < int(text.size()); ++i) {
    for (const words::Word& w : words::kWords) accepted += w.endsAt(fn, i);
    accepted += i >= 0 && signchk(fn, i);
    accepted += validate0(fn, i, xs.back());
    if (i >= 0 && fn[i] == '(') accepted += validate1(fn, i, xs.back());
  }
  if (accepted < 0) std::abort();
  if (language::outsideCharacters(fn).size() > text.size()) std::abort();

  CompiledFunction f(fn);
  std::vector<double> vals(xs.size()), both(xs.size());
  std::vector<std::uint8_t> nested(xs.size()), direct(xs.size()), bothOk(xs.size());
  f.values(xs.data(), vals.data(), xs.size());
  f.validNestedMany(xs.data(), nested.data(), xs.size());
  f.validDirectMany(xs.data(), direct.data(), xs.size());
  f.valuesAndValidNested(xs.data(), both.data(), bothOk.data(), xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double x = xs[k];
    const std::uint64_t v = bits(composite2(fn, x));
    const bool n = validate2(fn, x), d = validate2direct(fn, x);
    if (bits(vals[k]) != v || bits(f.value(x)) != v || bits(both[k]) != v) fail("value", text, x);
    if ((nested[k] != 0) != n || f.validNested(x) != n || (bothOk[k] != 0) != n)
      fail("nested check", text, x);
    if ((direct[k] != 0) != d || f.validDirect(x) != d) fail("direct check", text, x);
  }
  return 0;
}
