// The compiled form against the module as the text is read: every bit of every value and
// both domain answers, over random texts and awkward points.
#include "expression/compiled.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "expression/expression.h"
#include "expression/words.h"
#include "tests/support/bits.h"
#include "tests/expression/word_texts.h"

namespace {

// Texts built from the words of the word table (each digit of a word drawn at random), digits,
// separators, brackets, letters and junk bytes.
std::string randomText(std::mt19937_64& rng) {
  static const char other[] = "+-*/{()xsincotaelgmdr^_";
  std::vector<std::string_view> withArgument;
  for (const words::Word& w : words::kWords)
    if (w.argument && !w.text.empty()) withArgument.push_back(w.text);
  const std::size_t length = rng() % 121;
  std::string t;
  while (t.size() < length) {
    unsigned pick = rng() % 100;
    if (pick < 52) {
      for (char c : withArgument[rng() % withArgument.size()]) t += c == '#' ? char('0' + rng() % 10) : c;
    } else if (pick < 64) {
      t += char('0' + rng() % 10);
    } else if (pick < 84) {
      t += "+-*/{"[rng() % 5];
    } else if (pick < 96) {
      t += other[rng() % (sizeof other - 1)];
    } else {
      t += char(1 + rng() % 255);  // any byte but the terminator
    }
  }
  t.resize(length);
  return t;
}

std::vector<double> awkwardPoints() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> p = {0.0,    -0.0,    1.0,      -1.0,   0.5,     -0.5,   2.0,     4.0,       -4.0,
                           3.14,   710.0,   -745.5,   1e-300, -1e-300, 5e-324, -5e-324, DBL_MIN,   1e300,
                           -1e300, DBL_MAX, -DBL_MAX, inf,    -inf,    nan,    -nan,    1.57 * 4e9};
  for (int k = -6; k <= 6; ++k) p.push_back(1.57 * k);
  return p;
}

struct Mismatch {
  std::string text;
  double x;
  const char* what;
};

std::string show(const std::string& text) {
  std::string s;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      s += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  return s;
}

// What the comparisons met: kinds of values and answers of both domain forms.
struct Seen {
  std::size_t finite = 0, nan = 0, infinite = 0;
  std::size_t nestedPass = 0, nestedFail = 0, directPass = 0, directFail = 0;
  std::size_t formsDiffer = 0;  // the nested and the direct form answer differently

  void count(double v, bool nested, bool direct) {
    (std::isnan(v) ? nan : std::isinf(v) ? infinite : finite) += 1;
    (nested ? nestedPass : nestedFail) += 1;
    (direct ? directPass : directFail) += 1;
    formsDiffer += nested != direct;
  }
};

// Compares one text at the given points: batch forms against the module, scalar forms on
// every fourth point. Returns the first mismatch found, if any.
bool compare(const std::string& text, const std::vector<double>& xs, Mismatch& bad, Seen* seen = nullptr) {
  CompiledFunction f(text.c_str());
  std::vector<double> vals(xs.size());
  std::vector<std::uint8_t> nested(xs.size()), direct(xs.size());
  f.values(xs.data(), vals.data(), xs.size());
  f.validNestedMany(xs.data(), nested.data(), xs.size());
  f.validDirectMany(xs.data(), direct.data(), xs.size());
  std::vector<double> bothVals(xs.size());
  std::vector<std::uint8_t> bothNested(xs.size());
  f.valuesAndValidNested(xs.data(), bothVals.data(), bothNested.data(), xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double x = xs[k];
    const char* what = nullptr;
    std::uint64_t want = bits(composite2(text.c_str(), x));
    bool wantNested = validate2(text.c_str(), x), wantDirect = validate2direct(text.c_str(), x);
    if (bits(vals[k]) != want)
      what = "value";
    else if ((nested[k] != 0) != wantNested)
      what = "nested check";
    else if ((direct[k] != 0) != wantDirect)
      what = "direct check";
    else if (f.validDirectEverywhere() && !wantDirect)
      what = "direct check said to hold everywhere";
    else if (bits(bothVals[k]) != want || (bothNested[k] != 0) != wantNested)
      what = "value with nested check";
    else if (k % 4 == 0 &&
             (bits(f.value(x)) != want || f.validNested(x) != wantNested || f.validDirect(x) != wantDirect))
      what = "scalar form";
    if (what) {
      bad = {text, x, what};
      return false;
    }
    if (seen) seen->count(vals[k], wantNested, wantDirect);
  }
  return true;
}

TEST(Compiled, SameBitsAsTheModuleOnAMillionRandomPairs) {
  std::mt19937_64 rng(20261215);
  const std::vector<double> fixed = awkwardPoints();
  std::uniform_real_distribution<double> near(-8.0, 8.0);
  std::uniform_real_distribution<double> scale(-30.0, 30.0);
  Seen seen;
  for (int t = 0; t < 20000; ++t) {
    std::string text = randomText(rng);
    std::vector<double> xs;
    for (int k = 0; k < 12; ++k) xs.push_back(fixed[rng() % fixed.size()]);
    for (int k = 0; k < 26; ++k) xs.push_back(near(rng));
    for (int k = 0; k < 12; ++k) xs.push_back((rng() % 2 ? 1 : -1) * std::exp2(scale(rng)));
    Mismatch bad;
    ASSERT_TRUE(compare(text, xs, bad, &seen))
        << bad.what << " differs for \"" << show(bad.text) << "\" at " << bad.x;
  }
  // The texts and points met every kind of value and both answers of both domain forms,
  // and the two forms disagreeing, each many times.
  const std::pair<const char*, std::size_t> kinds[] = {
      {"finite values", seen.finite},       {"NaN values", seen.nan},
      {"infinite values", seen.infinite},   {"nested passes", seen.nestedPass},
      {"nested failures", seen.nestedFail}, {"direct passes", seen.directPass},
      {"direct failures", seen.directFail}, {"forms differing", seen.formsDiffer}};
  for (const auto& [what, n] : kinds) EXPECT_GE(n, 10000u) << what;
}

TEST(Compiled, SameBitsOnHandPickedTexts) {
  const char* texts[] = {
      "",        "sin(",      "-sin(",       "sin(+",    "sin(*",        "+",    "{",
      "1+2{3+4", "x",         "^2(-4*^1(+4", "log(sin(", "e^(^2(",       "^_3(", "3*sin(+2*cos(-^2(",
      "x*x+x",   "^1(*^1(",   "x+^1(",       "^1(/^1(",  "1/0*0",        "^0(",  "^_0(log(",
      "log(0",   "log(2sin(", "tan(^_0(",    "csc(^0(x", "sr(-log(*tan("};
  std::vector<double> xs = awkwardPoints();
  for (const char* t : texts) {
    Mismatch bad;
    EXPECT_TRUE(compare(t, xs, bad)) << bad.what << " differs for \"" << t << "\" at " << bad.x;
  }
  // The direct form checks only the words applied to x itself: where none has a domain,
  // it holds everywhere.
  EXPECT_TRUE(CompiledFunction("sin(").validDirectEverywhere());
  EXPECT_TRUE(CompiledFunction("^2(-4*^1(+4").validDirectEverywhere());
  EXPECT_TRUE(CompiledFunction("log(sin(").validDirectEverywhere());
  EXPECT_FALSE(CompiledFunction("sin(+log(").validDirectEverywhere());
  EXPECT_FALSE(CompiledFunction("^_3(").validDirectEverywhere());
}

TEST(Compiled, SameBitsWhenManyValuesAreKeptForLater) {
  // Every word's value is used again at the end, so they are all kept at once: each word of
  // the table (with a few digits), and some chains of them.
  std::vector<std::string> words = wordtexts::everyWord("01234", false);
  for (const char* chain : {"log(cos(", "e^(sin(", "mod(tan(", "sr(mod("}) words.push_back(chain);
  std::string text;
  for (const std::string& w : words) text += w + "+";
  for (const std::string& w : words) text += "2*" + w + "/";
  text += "sin(log(";
  std::vector<double> xs = awkwardPoints();
  for (std::size_t k = 0; k < 600; ++k) xs.push_back(-3.0 + 0.01 * double(k));
  Mismatch bad;
  EXPECT_TRUE(compare(text, xs, bad)) << bad.what << " differs at " << bad.x;
}

TEST(Compiled, BlocksOfManyPointsAndInPlaceEvaluation) {
  const char* text = "3*sin(+2*cos(-^2(/log(";
  CompiledFunction f(text);
  std::vector<double> xs(1000);
  for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -5.0 + 0.01 * double(k);
  std::vector<double> out(xs.size()), inPlace = xs;
  f.values(xs.data(), out.data(), xs.size());
  f.values(inPlace.data(), inPlace.data(), inPlace.size());
  for (std::size_t k = 0; k < xs.size(); ++k) {
    ASSERT_EQ(bits(composite2(text, xs[k])), bits(out[k])) << xs[k];
    ASSERT_EQ(bits(out[k]), bits(inPlace[k])) << xs[k];
  }
}

TEST(Compiled, ManyThreadsShareOneCompiledFunction) {
  CompiledFunction f("log(sin(+^_2(*sr(");
  std::vector<double> xs(4096);
  for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -3.0 + 0.0015 * double(k);
  std::vector<double> want(xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) want[k] = composite2("log(sin(+^_2(*sr(", xs[k]);
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::vector<double> out(xs.size());
      for (int round = 0; round < 50; ++round) {
        f.values(xs.data(), out.data(), xs.size());
        for (std::size_t k = 0; k < xs.size(); ++k) failures[t] += bits(out[k]) != bits(want[k]);
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(0, failures[t]);
}

}  // namespace
