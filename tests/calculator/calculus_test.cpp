// The differentiator and the integrator: their dialogues byte for byte, and the
// integrator's sums bit for bit against the plain one-thread loop over the literal
// evaluator.
#include <errno.h>  // program_invocation_short_name
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/tools.h"
#include "expression/expression.h"
#include "tests/support/console.h"
#include "tests/expression/word_texts.h"

namespace {

// Runs a tool with the given standard input; returns what it wrote on standard output,
// numbers written with the given number of significant digits (the stream's default is 6),
// and keeps what it wrote on standard error in *err.
std::string run(const std::function<void()>& tool, const std::string& input, int precision = 6, std::string* err = nullptr) {
  std::ostringstream errOut;
  std::streambuf* oldErr = std::cerr.rdbuf(errOut.rdbuf());
  std::string out = withConsole(input, [&] {
    const std::streamsize oldPrecision = std::cout.precision(precision);
    tool();
    std::cout.precision(oldPrecision);
  });
  std::cerr.rdbuf(oldErr);
  if (err) *err = errOut.str();
  return out;
}

struct DialogueCase {
  const char* name;
  std::function<void()> tool;
  std::string input;
  std::string output;
  // The characters outside the function language that the note names, quoted as it quotes
  // them; none for no note. The note goes to standard error alone: the output is what the
  // text gives as the language reads it.
  std::string outside = "";
};

// What the note adds when the characters hold an "x" or a ")".
std::string usualHint(const std::string& outside, const std::string& program) {
  if (outside.find("\"x\"") == std::string::npos && outside.find("\")\"") == std::string::npos) return "";
  return " To type x^2 or sin(x) as usual, start " + program + " --syntax standard.";
}

// Runs each case: standard output byte for byte, standard error the note or nothing.
void expectDialogues(const std::vector<DialogueCase>& cases) {
  for (const DialogueCase& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.tool, c.input, 6, &err), c.output) << c.name;
    const std::string program = program_invocation_short_name;
    const std::string note =
        c.outside.empty() ? ""
                          : program + ": note: characters outside the function language: " + c.outside +
                                ". It has no letter for the variable: x is ^1(, x squared ^2(; see " +
                                program + " --help." + usualHint(c.outside, program) + "\n";
    EXPECT_EQ(err, note) << c.name;
  }
}

const std::string kAsk = "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: \n";
const std::string kYes = kAsk + "Funct1ion is differentiable at ";
const std::string kNo = kAsk + "Funct1ion is not differentiable at ";
const std::string kDer = "\nValue of the derivative is: ";
const std::string kLong(100, '1');  // one character too many

TEST(Differentiator, Dialogues) {
  expectDialogues({
      // Worked examples.
      {"x squared at 2", derivative, "^2( 2", kYes + "2" + kDer + "4"},
      {"x at 0", derivative, "^1( 0", kYes + "0" + kDer + "1"},
      {"minus three x at 1", derivative, "0-3*^1( 1", kYes + "1" + kDer + "-3"},
      {"absolute value at 0", derivative, "mod( 0", kNo + "0"},
      {"sine at 0", derivative, "sin( 0", kYes + "0" + kDer + "1"},
      // The step h = 1e-5 and the test |rhd - lhd| < 0.001: for a smooth function
      // rhd - lhd is about h f''(x), so e^x is differentiable where e^x < 100 and not above.
      // Cases on both sides, 1% from the edge, pin the product of the two constants; the
      // printed value pins the mean of the two quotients (either one alone is 5e-4 off
      // at 90).
      {"x^4 at 2: h f'' = 0.00048", derivative, "^4( 2", kYes + "2" + kDer + "32"},
      {"e^x at 4.5: h f'' = 0.0009", derivative, "e^( 4.5", kYes + "4.5" + kDer + "90.0171"},
      {"e^x at 4.595: h f'' = 0.00099", derivative, "e^( 4.595", kYes + "4.595" + kDer + "98.9881"},
      {"e^x at 4.616: h f'' = 0.00101", derivative, "e^( 4.616", kNo + "4.616"},
      {"e^x at 5: h f'' = 0.00148", derivative, "e^( 5", kNo + "5"},
      // The snap: exact integers keep their sign, 2.995 goes to 3, 2.985 stays,
      // plus and minus 0.004 go to 0.
      {"slope exactly -2", derivative, "0-2*^1( 0", kYes + "0" + kDer + "-2"},
      {"2.995 snaps up", derivative, "^2( 1.4975", kYes + "1.4975" + kDer + "3"},
      {"-2.995 snaps down", derivative, "^2( -1.4975", kYes + "-1.4975" + kDer + "-3"},
      {"2.985 is left alone", derivative, "^2( 1.4925", kYes + "1.4925" + kDer + "2.985"},
      {"0.004 snaps to 0", derivative, "^2( 0.002", kYes + "0.002" + kDer + "0"},
      {"-0.004 snaps to 0", derivative, "^2( -0.002", kYes + "-0.002" + kDer + "0"},
      {"beyond 2^31 unsnapped", derivative, "9*9*9*9*9*9*9*9*9*9*^1( 0", kYes + "0" + kDer + "3.48678e+09"},
      {"2^31 itself unsnapped", derivative, "8*8*8*8*8*8*8*8*8*8*2*^1( 0", kYes + "0" + kDer + "2.14748e+09"},
      {"just past 2^31 unsnapped", derivative, "6*9*9*9*9*9*9*9*9*9*^1( 0", kYes + "0" + kDer + "2.32452e+09"},
      // Failures.
      {"point outside the domain", derivative, "log( 0", kAsk + "Bad input.Point not in domain. "},
      {"undefined beside the point", derivative, "sr( 0", kNo + "0"},
      {"only the first word is read", derivative, "^2( 2 sin(", kYes + "2" + kDer + "4"},
      {"text too long", derivative, kLong + " 1",
       "ENTER THE FUNCTION: Bad input.The function has more than 99 characters.\n"},
      {"no function", derivative, "", "ENTER THE FUNCTION: Bad input.No function was given.\n"},
      // Characters outside the language: the note, and the output the text gives as read
      // ("x^2" is its last digit, 2; "sin(x)" is nowhere a number).
      {"x^2 at 2", derivative, "x^2 2", kYes + "2" + kDer + "0", "\"x\" \"^\""},
      {"sin(x) at 0", derivative, "sin(x) 0", kNo + "0", "\"x\" \")\""},
      {"xlog( outside the domain", derivative, "xlog( -1", kAsk + "Bad input.Point not in domain. ", "\"x\""},
      // The last printable character is named as itself, others by their code.
      {"~ is named as typed", derivative, "~^2( 1", kNo + "1", "\"~\""},
      {"a control character by its code", derivative, "\x7f^2( 1", kNo + "1", "\"\\x7f\""},
      {"point not a number", derivative, "sin( x",
       "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
       "Bad input.Expected a number for the point.\n"},
      {"no point", derivative, "sin(",
       "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
       "Bad input.Expected a number for the point.\n"},
  });
}

const std::string kPress =
    "Press 0 to find the integral of a function in a given range:\n"
    "Press 1 to find the area of a function in a given range:\n";
const std::string kLimits = "ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n";
const std::string kIntegral = kPress + kLimits + "Definite integral between the limits ";
const std::string kArea = kPress + kLimits + "Area between the limits ";
const std::string kDomain = kPress + kLimits + "Bad input.Please check the domain! ";
const std::string kTooBig =
    kPress + kLimits + "Bad input.Each limit must lie strictly between -1073741824 and 1073741824.\n";
const char* kSixFours = "9*9*9*9";  // the constant 6561

TEST(Integrator, Dialogues) {
  expectDialogues({
      // Worked examples.
      {"integral of x, 0 to 1", integrator, "0 ^1( 0 1", kIntegral + "0 and 1 is 0.5\n"},
      {"integral of 1, 0 to 1", integrator, "0 1 0 1", kIntegral + "0 and 1 is 1\n"},
      {"integral of x, 1 to 0", integrator, "0 ^1( 1 0", kIntegral + "1 and 0 is -0.5\n"},
      {"integral of x, -1 to 1", integrator, "0 ^1( -1 1", kIntegral + "-1 and 1 is 0\n"},
      {"area of x, -1 to 1", integrator, "1 ^1( -1 1", kArea + "-1 and 1 is 1\n"},
      {"integral, equal limits", integrator, "0 log( 2 2", kIntegral + "2 and 2 is 0\n"},
      {"area, equal limits", integrator, "1 log( 2 2", kArea + "2 and 2 is 0\n"},
      {"equal limits outside the domain", integrator, "0 log( -2 -2", kIntegral + "-2 and -2 is 0\n"},
      // Reversed ranges: the area is not negated.
      {"area of x, 1 to -1", integrator, "1 ^1( 1 -1", kArea + "1 and -1 is 1\n"},
      {"reversed range skips the domain pass", integrator, "0 sr( 0 -0.001",
       kIntegral + "0 and -0.001 is nan\n"},
      // Ranges not wider than one step take the midpoint product: 8/x at 2.5e-8 times 5e-8.
      {"narrow range", integrator, "0 8/^1( 0 5e-08", kIntegral + "0 and 5e-08 is 16\n"},
      {"exactly one step", integrator, "1 8/^1( 0 1e-07", kArea + "0 and 1e-07 is 16\n"},
      {"two steps walk", integrator, "0 8/^1( 0 2e-07", kIntegral + "0 and 2e-07 is inf\n"},
      {"narrow range, two points outside", integrator, "0 log( -1e-07 0", kDomain},
      // The snaps: 2.995 -> 3, -2.995 -> -3, 2.98526 stays, 0.0046 -> 0.
      {"2.995 snaps up", integrator, std::string("0 ") + kSixFours + " 0 0.0004564",
       kIntegral + "0 and 0.0004564 is 3\n"},
      {"-2.995 snaps down", integrator, std::string("0 0-") + kSixFours + " 0 0.0004564",
       kIntegral + "0 and 0.0004564 is -3\n"},
      {"reversed -2.995", integrator, std::string("0 ") + kSixFours + " 0.0004564 0",
       kIntegral + "0.0004564 and 0 is -3\n"},
      {"area 2.995", integrator, std::string("1 0-") + kSixFours + " 0 0.0004564",
       kArea + "0 and 0.0004564 is 3\n"},
      {"2.98526 stays", integrator, std::string("0 ") + kSixFours + " 0 0.000455",
       kIntegral + "0 and 0.000455 is 2.98526\n"},
      {"area 2.98526 stays", integrator, std::string("1 ") + kSixFours + " 0 0.000455",
       kArea + "0 and 0.000455 is 2.98526\n"},
      // Both comparisons are strict: 100000 * 1e-7 and 9900000 * 1e-7 round to the doubles
      // 0.01 and 0.99, whose fractional parts are exactly the bounds, and stay.
      {"exactly 0.01 stays", integrator, "0 5*5*5*5*5*2*2*2*2*2 0 1e-07", kIntegral + "0 and 1e-07 is 0.01\n"},
      {"exactly 0.99 stays", integrator, "0 5*5*5*5*5*5*5*2*2*2*2*2*2*2-5*5*5*5*5*2*2*2*2*2 0 1e-07",
       kIntegral + "0 and 1e-07 is 0.99\n"},
      {"0.0046 snaps to 0", integrator, std::string("0 ") + kSixFours + " 0 6e-07",
       kIntegral + "0 and 6e-07 is 0\n"},
      // Near 1e9 an ulp (1.19e-7) exceeds the step: each addition moves a point by one
      // ulp, and the end, 8 ulps on, is hit exactly. All 9 points count (9 * 38.742...),
      // upward, downward and below zero.
      {"end hit exactly near 1e9", integrator, "0 9*9*9*9*9*9*9*9*9 1000000000 1000000000.000001",
       kIntegral + "1e+09 and 1e+09 is 348.678\n"},
      {"end hit exactly near 1e9, reversed", integrator, "0 9*9*9*9*9*9*9*9*9 1000000000.000001 1000000000",
       kIntegral + "1e+09 and 1e+09 is -348.678\n"},
      {"end hit exactly near -1e9", integrator, "1 9*9*9*9*9*9*9*9*9 -1000000000.000001 -1000000000",
       kArea + "-1e+09 and -1e+09 is 348.678\n"},
      {"beyond 2^31 unsnapped", integrator, "0 e^(e^( 3.5 3.5001",
       kIntegral + "3.5 and 3.5001 is 2.41552e+10\n"},
      // The domain pass: one point outside is tolerated and summed, a second ends the tool.
      {"one bad point tolerated", integrator, "0 log( 0 1e-06", kIntegral + "0 and 1e-06 is -inf\n"},
      {"one bad point, area", integrator, "1 log( 0 1e-06", kArea + "0 and 1e-06 is inf\n"},
      {"two bad points", integrator, "0 log( -1e-07 1e-06", kDomain},
      {"many bad points", integrator, "1 sr( -1 1", kDomain},
      // A walk from -0 starts at -0: 1/(-0) is -inf, and csc(-0) is -inf, whose root is nan.
      {"from -0, 1/x", integrator, "0 ^_1( -0 0.001", kIntegral + "-0 and 0.001 is -inf\n"},
      {"from -0, area of sr(csc(", integrator, "1 sr(csc( -0 0.01", kArea + "-0 and 0.01 is nan\n"},
      // Our choices: limits of 2^30 and more, answers that are not numbers.
      {"upper limit 2^30", integrator, "0 sin( 0 1073741824", kTooBig},
      {"lower limit -2^30", integrator, "1 sin( -1073741824 0", kTooBig},
      // A choice that is neither 0 nor 1 is refused, and nothing more is read.
      {"choice 2", integrator, "2 sin( 0 1", kPress + "Bad input.Expected 0 or 1 for the choice.\n"},
      {"choice -1", integrator, "-1", kPress + "Bad input.Expected 0 or 1 for the choice.\n"},
      {"choice not a number", integrator, "x",
       kPress + "Bad input.Expected a whole number for the choice.\n"},
      {"no choice", integrator, "", kPress + "Bad input.Expected a whole number for the choice.\n"},
      // Characters outside the language: the note, and the output the text gives as read.
      {"integral of x^2", integrator, "0 x^2 0 1", kIntegral + "0 and 1 is 2\n", "\"x\" \"^\""},
      {"area of x^3", integrator, "1 x^3 -1 1", kArea + "-1 and 1 is 6\n", "\"x\" \"^\""},
      {"integral of (^1(", integrator, "0 (^1( 0 1", kIntegral + "0 and 1 is nan\n", "\"(\""},
      {"text too long", integrator, "0 " + kLong + " 0 1",
       kPress + "ENTER THE FUNCTION:Bad input.The function has more than 99 characters.\n"},
      {"lower limit not a number", integrator, "0 sin( a 1",
       kPress +
           "ENTER THE FUNCTION:Specify the lower limit\nBad input.Expected a number for the lower limit.\n"},
      {"no upper limit", integrator, "1 sin( 0",
       kPress + kLimits + "Bad input.Expected a number for the upper limit.\n"},
  });
}

// The plain algorithm: the domain pass and the sum in one thread, the literal evaluator
// called at every point, the result snapped and printed as the tools print it.
std::string plainIntegrator(int choice, const char* fn, double ll, double ul, int precision) {
  const double h = 1e-07;
  std::ostringstream out;
  out.precision(precision);
  int ct = 0;
  for (double i = ll; i <= ul; i = i + h)
    if (!validate2direct(fn, i) && ++ct > 1) return "Bad input.Please check the domain! ";
  double sum = 0;
  const bool absolute = choice == 1;
  auto f = [&](double x) { return absolute ? std::fabs(composite2(fn, x)) : composite2(fn, x); };
  if (ul > ll) {
    if (ul - ll > h)
      for (double i = ll; i <= ul; i = i + h) sum = f(i) * h + sum;
    else
      sum = f((ul + ll) / 2) * (ul - ll);
  } else if (ul < ll) {
    for (double i = ll; i >= ul; i = i - h) sum = f(i) * h + sum;
    if (!absolute) sum = -sum;
  }
  double r = sum;
  if (std::fabs(sum) < 2147483648.0) {
    const int a = static_cast<int>(sum);
    const double d1 = r - a;
    if (absolute) {
      if (d1 > 0.99) r = a + 1.0;
      if (d1 < 0.01) r = a;
    } else {
      if (std::fabs(d1) > 0.99) r = d1 > 0 ? a + 1.0 : a - 1.0;
      if (std::fabs(d1) < 0.01) r = a;
    }
  }
  out << (absolute ? "Area between the limits " : "Definite integral between the limits ") << ll << " and "
      << ul << " is " << r << "\n";
  return out.str();
}

// Over texts of every kind of word and operator, ranges of one block and of several, narrow
// ranges around one step, starts at signed zeros and subnormals, and both directions: the
// same result to the last bit (printed with 17 digits).
TEST(Integrator, SameSumsAsThePlainLoop) {
  // Every word of the table alone, then words joined by every operator.
  std::vector<std::string> texts = wordtexts::everyWord();
  for (const char* t : {"^2(-4*^1(+4", "log(sin(", "8/^1(", "cos(^3(", "e^(sin(*mod(", "csc(-cot(/sec(",
                        "1+2*3{4", "-log(*", "sin(x", "^_1(log(+sr(^1("})
    texts.push_back(t);
  struct Range {
    double ll, ul;
  } ranges[] = {
      {0.2, 0.2 + 1e-4},  {-0.0004, 0.0013},          {1.5, 1.5041},      {3.14, 3.1401}, {0, 1e-07},
      {0.7, 0.7 + 1e-07}, {0.7, 0.7 + 1.0000001e-07}, {0.7, 0.7 + 2e-07}, {-0.0, 0.0004}, {-0.0004, -0.0},
      {-0.0, 2e-07},      {-5e-324, 0.0002},          {-0.0002, -1e-310},
  };
  // What the printed results were: the table must reach refusals, signed infinities and
  // NaNs as well as finite sums, or the comparison says little.
  std::map<std::string, int> kinds;
  for (const std::string& t : texts) {
    const char* text = t.c_str();
    for (const Range& r : ranges) {
      for (int choice : {0, 1}) {
        for (bool reversed : {false, true}) {
          const double ll = reversed ? r.ul : r.ll, ul = reversed ? r.ll : r.ul;
          std::ostringstream input;
          input.precision(17);
          input << choice << ' ' << text << ' ' << ll << ' ' << ul;
          const std::string got = run(integrator, input.str(), 17);
          const std::string want = kPress + kLimits + plainIntegrator(choice, text, ll, ul, 17);
          EXPECT_EQ(got, want) << text << " from " << ll << " to " << ul << (choice ? " (area)" : "");
          const std::string last = got.substr(got.rfind(' ') + 1);
          ++kinds[got.ends_with("! ")                   ? "refused"
                  : last == "inf\n" || last == "-inf\n" ? last.substr(0, last.size() - 1)
                  : last.ends_with("nan\n")             ? "nan"  // the sign of a NaN is the machine's
                                                        : "finite"];
        }
      }
    }
  }
  for (const char* kind : {"refused", "finite", "inf", "-inf", "nan"})
    EXPECT_GT(kinds[kind], 0) << "no result printed as " << kind;
}

// Random functions over random ranges of a hundred pieces or so of the walk, with the
// process's cores cut to 1, 2 and 3 and left whole: the integrator shares its walk where
// that pays, and its sums are the plain loop's to the last bit all the same. The ranges
// reach sums that cross zero and functions with a domain.
TEST(Integrator, SameSumsOnAnyNumberOfCores) {
  const char* texts[] = {"sin(",  "sr(",          "^3(-^1(", "e^(^2(",      "log(sin(",
                         "^1(-1", "cos(^2(*sin(", "8/^1(",   "mod(^1(-sr(", "^_2(+3"};
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  std::mt19937_64 random(35);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 24; ++trial) {
    // All the cores first: the thread pool is made for them.
    const std::size_t cores = trial % 4 == 0 ? cpus.size() : std::min(cpus.size(), std::size_t(trial % 4));
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t k = 0; k < cores; ++k) CPU_SET(cpus[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    const char* text = texts[random() % std::size(texts)];
    const int choice = int(random() % 2);
    double ll = -2 + 4 * unit(random), ul = ll + 0.005 + 0.025 * unit(random);
    if (random() % 3 == 0) std::swap(ll, ul);
    std::ostringstream input;
    input.precision(17);
    input << choice << ' ' << text << ' ' << ll << ' ' << ul;
    const std::string got = run(integrator, input.str(), 17);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(got, kPress + kLimits + plainIntegrator(choice, text, ll, ul, 17))
        << text << " from " << ll << " to " << ul << (choice ? " (area)" : "") << " on " << cores << " cores";
  }
}

}  // namespace
