// Every word of the table (expression/words.h) against what the word means, written here
// apart from the table: its value at a few points as a closed form (a literal constant or
// plain arithmetic, never the row's own operation), and the points its domain check must
// reject and accept. Both evaluators and both domain forms, as the text is read and
// compiled, must agree with these cases; a row without value or domain cases here fails.
// A new word is a row in the table and its cases in the two tables below.
#include "expression/words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "expression/compiled.h"
#include "expression/expression.h"
#include "tests/expression/word_texts.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A word as typed (a digit written out), at x, and its value there.
struct ValueCase {
  const char* text;
  double x;
  double want;
};

// The constants have 30 digits, computed apart from this program; the library's functions
// may be off by an ulp or two, so inexact values are compared within 2 ulps. Exact values
// (whole numbers, powers of two, infinities, NaN) come out exactly.
const ValueCase kValues[] = {
    {"sin(", 1, 0.841470984807896506652502321630},
    {"sin(", -0.5, -0.479425538604203000273287935215},
    {"sin(", 0, 0},
    {"cos(", 1, 0.540302305868139717400936607442},
    {"cos(", -2, -0.416146836547142386997568229500},
    {"cos(", 0, 1},
    {"tan(", 1, 1.557407724654902230506974807460},
    {"tan(", -0.5, -0.546302489843790513255179465780},
    {"tan(", 0, 0},
    {"csc(", 1, 1.188395105778121216261599452374},
    {"csc(", -2, -1.099750170294616466756697397027},
    {"csc(", 0, kInf},
    {"sec(", 1, 1.850815717680925617911753241401},
    {"sec(", 2.5, -1.248215651468817830906433274075},
    {"sec(", 0, 1},
    {"cot(", 1, 0.642092615934330703006419986593},
    {"cot(", 0.3, 3.232728143765827513713920534512},
    {"cot(", 0, kInf},
    {"e^(", 1, 2.718281828459045235360287471352},
    {"e^(", -1, 0.367879441171442321595523770161},
    {"e^(", 0, 1},
    {"e^(", -kInf, 0},
    {"^0(", 0, 1},
    {"^0(", kNaN, 1},
    {"^1(", 5, 5},
    {"^2(", -3, 9},
    {"^3(", 1.5, 3.375},
    {"^9(", 2, 512},
    {"^_0(", 0, 1},
    {"^_1(", 0, kInf},
    {"^_2(", 4, 0.0625},
    {"^_3(", -2, -0.125},
    {"log(", 2, 0.693147180559945309417232121458},
    {"log(", 0.1, -2.302585092994045684017991454684},
    {"log(", 1, 0},
    {"log(", 0, -kInf},
    {"log(", -1, kNaN},
    {"mod(", -3, 3},
    {"mod(", 2.5, 2.5},
    {"mod(", -kInf, kInf},
    {"sr(", 2, 1.414213562373095048801688724209},
    {"sr(", 4, 2},
    {"sr(", 0.5, 0.707106781186547524400844362104},
    {"sr(", -4, kNaN},
    {"7", 123, 7},
    {"0", -5, 0},
};

// A word as typed, the points its domain check rejects and those it accepts.
struct DomainCase {
  const char* text;
  std::vector<double> rejected;
  std::vector<double> accepted;
};

// Points that some word rejects: a word that rejects nothing accepts all of them.
const std::vector<double> kAnywhere = {0,     -0.0,  1.57,   -1.57, 3.14,  3 * 1.57, -1,
                                       -0.01, 1e300, -1e300, kInf,  -kInf, kNaN};

const DomainCase kDomains[] = {
    {"sin(", {}, kAnywhere},
    {"cos(", {}, kAnywhere},
    {"tan(", {1.57, -1.57, 3 * 1.57, -5 * 1.57}, {0, 3.14, 1.5707963, -0.0, 1.57 * 4e9, kInf, kNaN}},
    {"csc(", {0, -0.0, 3.14, -3.14}, {1.57, 1.5707963, -1.57, 1.57 * 4e9, kInf, kNaN}},
    {"sec(", {1.57, -1.57, 3 * 1.57}, {0, 3.14, 1.5707963, kInf, kNaN}},
    {"cot(", {0, -0.0, 3.14, -3.14}, {1.57, 1.5707963, -1.57, 1.57 * 4e9, kInf, kNaN}},
    {"e^(", {}, kAnywhere},
    {"^2(", {}, kAnywhere},
    {"^0(", {}, kAnywhere},
    {"^_2(", {0, -0.0}, {2, -2, 1e-300, kInf, kNaN}},
    {"^_0(", {0}, {1, -1, kNaN}},
    {"log(", {0, -0.0, -2, -1e-300, -kInf}, {0.5, 1e-300, 1, kInf, kNaN}},
    {"mod(", {}, kAnywhere},
    {"sr(", {-0.01, -1e-300, -kInf}, {0, -0.0, 2, kInf, kNaN}},
    {"7", {}, kAnywhere},
};

// Within 2 ulps of want; NaN only for NaN, an infinity only for itself.
bool close(double want, double got) {
  if (std::isnan(want) || std::isnan(got)) return std::isnan(want) && std::isnan(got);
  if (std::isinf(want) || std::isinf(got)) return want == got;
  const double ulp = std::nextafter(std::fabs(want), kInf) - std::fabs(want);
  return std::fabs(got - want) <= 2 * ulp;
}

TEST(WordTable, EveryRowHasValueAndDomainCases) {
  std::vector<int> values(words::kCount, 0), domains(words::kCount, 0);
  for (const ValueCase& c : kValues) {
    const int k = wordtexts::rowOf(c.text);
    ASSERT_GE(k, 0) << "\"" << c.text << "\" is not one word of the table";
    ++values[std::size_t(k)];
  }
  for (const DomainCase& c : kDomains) {
    const int k = wordtexts::rowOf(c.text);
    ASSERT_GE(k, 0) << "\"" << c.text << "\" is not one word of the table";
    ++domains[std::size_t(k)];
    EXPECT_FALSE(c.accepted.empty()) << c.text << ": no point it accepts";
  }
  for (std::size_t k = 0; k < words::kCount; ++k) {
    EXPECT_GT(values[k], 0) << "the word \"" << words::kWords[k].text << "\" has no value cases here";
    EXPECT_GT(domains[k], 0) << "the word \"" << words::kWords[k].text << "\" has no domain cases here";
  }
}

TEST(WordTable, ValuesAreTheClosedForms) {
  for (const ValueCase& c : kValues) {
    const double read = composite2(c.text, c.x), compiled = CompiledFunction(c.text).value(c.x);
    EXPECT_TRUE(close(c.want, read)) << c.text << " at " << c.x << ": " << read << ", want " << c.want;
    EXPECT_TRUE(close(c.want, compiled)) << c.text << " at " << c.x << " compiled: " << compiled;
  }
}

TEST(WordTable, DomainsRejectAndAcceptTheirPoints) {
  for (const DomainCase& c : kDomains) {
    const CompiledFunction f(c.text);
    for (bool want : {false, true}) {
      for (double x : want ? c.accepted : c.rejected) {
        // One word is its term's outermost word and its innermost: both forms test it at x.
        EXPECT_EQ(want, validate2(c.text, x)) << c.text << " at " << x << ", nested";
        EXPECT_EQ(want, validate2direct(c.text, x)) << c.text << " at " << x << ", direct";
        EXPECT_EQ(want, f.validNested(x)) << c.text << " at " << x << ", nested, compiled";
        EXPECT_EQ(want, f.validDirect(x)) << c.text << " at " << x << ", direct, compiled";
      }
    }
  }
}

}  // namespace
