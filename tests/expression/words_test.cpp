// Every word of the table (expression/words.h) against what the word means, written here
// apart from the table: its value at a few points as a closed form (a literal constant or
// plain arithmetic, never the row's own operation), and the points its domain check must
// reject and accept. Both evaluators and both domain forms, as the text is read and
// compiled, must agree with these cases; a row without value or domain cases here fails.
// A new word is a row in the table and its cases in the two tables below. A function of the
// usual notation alone (a row without a text) has its cases written in that notation, by
// each of its names, in the two tables after them.
#include "expression/words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "expression/compiled.h"
#include "expression/expression.h"
#include "expression/function.h"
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

// The functions of the usual notation alone, by name.
const ValueCase kUsualValues[] = {
    {"asin", 0.5, 0.523598775598298873077107230547},
    {"asin", -0.3, -0.304692654015397496333703340287},
    {"arcsin", 1, 1.57079632679489661923132169164},
    {"asin", 1.0000000000000002, kNaN},
    {"acos", 0.5, 1.04719755119659774615421446109},
    {"arccos", -1, 3.14159265358979323846264338328},
    {"acos", 1, 0},
    {"acos", -2, kNaN},
    {"atan", 1, 0.78539816339744830961566084582},
    {"arctan", -2, -1.10714871779409050301706546018},
    {"atan", kInf, 1.57079632679489661923132169164},
    {"sinh", 1, 1.1752011936438014568823818506},
    {"sinh", -0.5, -0.521095305493747361622425626411},
    {"sinh", 1000, kInf},
    {"cosh", 1, 1.54308063481524377847790562076},
    {"cosh", -2, 3.76219569108363145956221347777},
    {"cosh", 0, 1},
    {"tanh", 0.5, 0.462117157260009758502318483644},
    {"tanh", -3, -0.995054753686730451331880185255},
    {"tanh", kInf, 1},
    {"asinh", 1, 0.88137358701954302523260932498},
    {"arsinh", -0.5, -0.481211825059603447497758913424},
    {"arcsinh", 0, 0},
    {"acosh", 2, 1.31695789692481670862504634731},
    {"arcosh", 1.5, 0.962423650119206894995517826849},
    {"arccosh", 1, 0},
    {"acosh", 0.5, kNaN},
    {"atanh", 0.5, 0.549306144334054845697622618461},
    {"artanh", -0.9, -1.47221948958322023000451371594},
    {"arctanh", 1, kInf},
    {"atanh", 2, kNaN},
    {"log10", 1000, 3},
    {"log10", 2, 0.301029995663981195213738894724},
    {"log10", 0, -kInf},
    {"log10", -1, kNaN},
    {"log2", 8, 3},
    {"log2", 10, 3.32192809488736234787031942949},
    {"log2", 0.3, -1.73696559416620621980702221579},
    {"log2", 0, -kInf},
};

const DomainCase kUsualDomains[] = {
    {"asin", {1.0000000000000002, -1.0000000000000002, 2, kInf, -kInf}, {1, -1, 0, -0.0, 0.5, kNaN}},
    {"acos", {1.0000000000000002, -1.0000000000000002, -3, kInf}, {1, -1, 0, 0.99, kNaN}},
    {"atan", {}, kAnywhere},
    {"sinh", {}, kAnywhere},
    {"cosh", {}, kAnywhere},
    {"tanh", {}, kAnywhere},
    {"asinh", {}, kAnywhere},
    {"acosh", {0.9999999999999999, 0, -5, -kInf}, {1, 2, 1e300, kInf, kNaN}},
    {"atanh", {1, -1, 2, -kInf}, {0.9999999999999999, -0.5, 0, -0.0, kNaN}},
    {"log10", {0, -0.0, -2, -1e-300, -kInf}, {0.5, 1e-300, 1, kInf, kNaN}},
    {"log2", {0, -0.0, -2, -1e-300, -kInf}, {0.5, 1e-300, 1, kInf, kNaN}},
};

// name(x) in the usual notation.
Function usual(const char* name) {
  std::string error;
  return *Function::read(std::string(name) + "(x)", Syntax::standard, error);
}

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
  for (const ValueCase& c : kUsualValues) {
    const int k = words::rowNamed(c.text);
    ASSERT_GE(k, int(words::kFirstUsualOnly)) << c.text << " is no function of the usual notation alone";
    ++values[std::size_t(k)];
  }
  for (const DomainCase& c : kUsualDomains) {
    const int k = words::rowNamed(c.text);
    ASSERT_GE(k, int(words::kFirstUsualOnly)) << c.text << " is no function of the usual notation alone";
    ++domains[std::size_t(k)];
  }
  for (std::size_t k = 0; k < words::kCount; ++k) {
    const std::string_view name = words::kWords[k].text.empty() ? words::kWords[k].names : words::kWords[k].text;
    EXPECT_GT(values[k], 0) << "the word \"" << name << "\" has no value cases here";
    EXPECT_GT(domains[k], 0) << "the word \"" << name << "\" has no domain cases here";
  }
}

// The functions of the usual notation alone, read by their names and compiled (one point and
// blocks), against their closed forms and domains.
TEST(WordTable, UsualFunctionsAreTheirClosedFormsAndDomains) {
  for (const ValueCase& c : kUsualValues) {
    const Function f = usual(c.text);
    double block = 0;
    f.compiled().values(&c.x, &block, 1);
    EXPECT_TRUE(close(c.want, f.value(c.x))) << c.text << " at " << c.x << ": " << f.value(c.x) << ", want " << c.want;
    EXPECT_TRUE(close(c.want, block)) << c.text << " at " << c.x << " in a block: " << block;
    EXPECT_TRUE(close(c.want, f(c.x))) << c.text << " at " << c.x << " read over double";
  }
  for (const DomainCase& c : kUsualDomains)
    for (bool want : {false, true})
      for (double x : want ? c.accepted : c.rejected) {
        const Function f = usual(c.text);
        EXPECT_EQ(want, f.validNested(x)) << c.text << " at " << x;
        std::uint8_t ok = 2;
        f.compiled().validNestedMany(&x, &ok, 1);
        EXPECT_EQ(want, ok == 1) << c.text << " at " << x << " in a block";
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

// The functions of the usual notation alone are no words: the function language reads their
// names as it reads any other letters (atan( is a, then tan(: the walk meets "a", NaN), so
// every text keeps its meaning; no position of any text finds one of their rows.
TEST(WordTable, FunctionsOfTheUsualNotationAloneAreNoWords) {
  for (std::size_t k = words::kFirstUsualOnly; k < words::kCount; ++k) {
    EXPECT_TRUE(words::kWords[k].text.empty());
    words::forEachName(words::kWords[k].names, [&](std::string_view n) {
      const std::string text = std::string(n) + "(";
      for (int i = 0; i < int(text.size()); ++i) EXPECT_LT(words::find(text.c_str(), i), int(words::kFirstUsualOnly)) << text;
      EXPECT_TRUE(std::isnan(composite2(text.c_str(), 0.5))) << text;
      const std::string shielded = "sin({" + text;  // after a "{": no part in the value
      EXPECT_EQ(composite2(shielded.c_str(), 0.5), std::sin(0.5)) << shielded;
    });
  }
}

}  // namespace
