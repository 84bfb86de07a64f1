// Arbitrary bytes as a function in the usual notation (and a point after a NUL): the parser
// either reads it or names a column within the text (or just past it) and why; what it reads,
// compiled, gives the same bits as the formula read over double, one point at a time and in
// blocks, and both domain forms give the one domain. The same bytes as a number (a constant of
// the notation, as the dialogues read one): a value read is the function's at every point,
// defined everywhere; a constant refused for its domain is a function defined nowhere.
#include "expression/standard.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "expression/compiled.h"
#include "tests/fuzz/input.h"
#include "tests/support/bits.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t size, double x) {
  std::fprintf(stderr, "usual notation: %s, for a text of %zu bytes at %a\n", what, size, x);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = splitInput(data, size);
  const std::vector<double>& xs = input.xs;
  const std::string_view text = input.text;
  const std::size_t n = text.size();

  auto parsed = standard::parse(text);
  const auto number = standard::parseConstant(text);
  if (const auto* e = std::get_if<standard::Error>(&parsed)) {
    if (e->column < 1 || std::size_t(e->column) > n + 1) fail("a column outside the text", n, 0);
    const std::string m = e->message();
    if (m.rfind("Cannot read the function at column ", 0) != 0 || m.back() != '.')
      fail("a message not of the form", n, 0);
    if (std::holds_alternative<double>(number)) fail("a number that is no function", n, 0);
    return 0;
  }
  const standard::Formula& f = std::get<standard::Formula>(parsed);
  bool varies = false;
  for (const standard::Node& node : f.nodes()) varies = varies || node.kind == standard::Node::X;
  if (f.nodes().empty() || f.cost() < 3) fail("an empty formula", n, 0);
  const CompiledFunction c(f);
  std::vector<double> vals(xs.size()), both(xs.size());
  std::vector<std::uint8_t> nested(xs.size()), direct(xs.size()), bothOk(xs.size());
  c.values(xs.data(), vals.data(), xs.size());
  c.validNestedMany(xs.data(), nested.data(), xs.size());
  c.validDirectMany(xs.data(), direct.data(), xs.size());
  c.valuesAndValidNested(xs.data(), both.data(), bothOk.data(), xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double x = xs[k];
    const std::uint64_t v = bits(f(x));
    if (bits(vals[k]) != v || bits(c.value(x)) != v || bits(both[k]) != v) fail("value", n, x);
    const bool ok = c.validNested(x);
    if (c.validDirect(x) != ok || (nested[k] != 0) != ok || (direct[k] != 0) != ok || (bothOk[k] != 0) != ok)
      fail("domain", n, x);
    if (const auto* v = std::get_if<double>(&number)) {
      if (bits(*v) != bits(vals[k]) || !ok) fail("a number that is not the function's constant", n, x);
    } else if (const auto* e = std::get_if<standard::Error>(&number)) {
      if (!varies && e->column > 0 && ok) fail("a constant refused for its domain, defined as a function", n, x);
      if (!varies && e->column == 0 && std::isfinite(vals[k])) fail("a finite constant refused", n, x);
    }
  }
  return 0;
}
