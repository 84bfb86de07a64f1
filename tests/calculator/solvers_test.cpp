// The equation solvers' dialogues: typed answers in, the exact console text out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "calculator/tools.h"
#include "tests/support/console.h"

namespace {

struct Dialogue {
  std::string input;
  std::string output;
  int result;
};

// Runs a tool on the given standard input; returns what it wrote and sets its result.
std::string run(int (*tool)(), const std::string& input, int& result) {
  return withConsole(input, [&] { result = tool(); });
}

void expectDialogues(int (*tool)(), const Dialogue* begin, const Dialogue* end) {
  for (const Dialogue* c = begin; c != end; ++c) {
    int result = -1;
    EXPECT_EQ(run(tool, c->input, result), c->output) << "input: " << c->input;
    EXPECT_EQ(result, c->result) << "input: " << c->input;
  }
}

// The quadratic's status: 1 when the roots were written, else 0.
int runQuadratic() { return quadratic().ending == Ending::answered ? 1 : 0; }

const std::string kAskA =
    "For the quadratic equation ax^2 + bx^1 + c = 0 :\n"
    "Enter the value of a:\n";
const std::string kAskBC = "Enter the value of b:\nEnter the value of c:\n";
const std::string kZeroA =
    "PLEASE enter a non - zero value of a!!!\n"
    "Do you want to try again ?(y/n)\n";
const std::string kAsked = kAskA + kAskBC;
const std::string kDifferent = "\nROOTS ARE REAL AND DIFFERENT.\n";
const std::string kComplex = "\nROOTS ARE COMPLEX AND DIFFERENT\n";

TEST(Quadratic, RootsOfEachCase) {
  const Dialogue cases[] = {
      {"1 -3 2", kAsked + kDifferent + "Root 1 = 2\nRoot 2 = 1\n", 1},
      {"1 2 1", kAsked + "\nROOTS ARE REAL AND EQUAL.\nROOT_1 = ROOT_2 =-1\n", 1},
      {"1 2 5", kAsked + kComplex + "Root 1 = -1 + 2 i\nRoot 2 = -1 - 2 i\n", 1},
      // A negative a: the imaginary part is written as computed, negative.
      {"-1 2 -5", kAsked + kComplex + "Root 1 = 1 + -2 i\nRoot 2 = 1 - -2 i\n", 1},
      // A negative a puts the smaller real root first.
      {"-1 0 4", kAsked + kDifferent + "Root 1 = -2\nRoot 2 = 2\n", 1},
      // b = 0: the real part is 0 / (a * -2), negative zero for a positive a.
      {"1 0 1", kAsked + kComplex + "Root 1 = -0 + 1 i\nRoot 2 = -0 - 1 i\n", 1},
      {"-1 0 -1", kAsked + kComplex + "Root 1 = 0 + -1 i\nRoot 2 = 0 - -1 i\n", 1},
      // The smallest positive discriminant (4.9e-324), and one just above 0 whose two
      // roots print the same six digits: still two Root lines.
      {"0.25 0 -5e-324", kAsked + kDifferent + "Root 1 = 4.44552e-162\nRoot 2 = -4.44552e-162\n", 1},
      {"1 2 0.9999999999999999", kAsked + kDifferent + "Root 1 = -1\nRoot 2 = -1\n", 1},
  };
  expectDialogues(runQuadratic, std::begin(cases), std::end(cases));
}

TEST(Quadratic, ZeroAAsksToTryAgain) {
  const std::string solved = kAsked + kDifferent + "Root 1 = 2\nRoot 2 = 1\n";
  const Dialogue cases[] = {
      {"0 y 1 -3 2", kAskA + kZeroA + solved, 1},
      {"-0\nn\n1 -3 2", kAskA + kZeroA + "EXIT\n", 0},
      {"0 Y 1 -3 2", kAskA + kZeroA + "EXIT\n", 0},
      {"0 y 0 y 1 -3 2", kAskA + kZeroA + kAskA + kZeroA + solved, 1},
      // The answer is one character: the rest of the word is the next answer.
      {"0 y1 -3 2", kAskA + kZeroA + solved, 1},
      {"0 yes", kAskA + kZeroA + kAskA + "Bad input.Expected a number for a.\n", 0},
      // The end of input never restarts.
      {"0", kAskA + kZeroA + "EXIT\n", 0},
  };
  expectDialogues(runQuadratic, std::begin(cases), std::end(cases));
}

TEST(Quadratic, RefusesAnswersThatAreNotNumbers) {
  const Dialogue cases[] = {
      {"x 1 -3 2", kAskA + "Bad input.Expected a number for a.\n", 0},
      {"1 -3", kAsked + "Bad input.Expected a number for c.\n", 0},
  };
  expectDialogues(runQuadratic, std::begin(cases), std::end(cases));
}

int runCubic() {
  cubic();
  return 0;  // as the tool's status: always 0
}

const std::string kAskAll = "ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \n";
const std::string kRepeated = "TWO REAL ROOTS.ONE IS REPEATED ROOT.REPEATED ROOT: ";
const std::string kNotFound = "ROOT NOT FOUND: A REAL ROOT LIES BEYOND THE RANGE OF DOUBLE PRECISION.";

TEST(Cubic, RootsOfEachCase) {
  const Dialogue cases[] = {
      {"1 0 -3 2", kAskAll + kRepeated + "1.OTHER ROOT: -2", 0},
      {"1 -6 9 0", kAskAll + kRepeated + "3.OTHER ROOT: 0", 0},
      {"1 0 0 -8", kAskAll + "ONLY ONE REAL ROOT: 2", 0},
      {"1 0 1 1", kAskAll + "ONLY ONE REAL ROOT: -0.682328", 0},
      {"1 0 -7 6", kAskAll + "THREE REAL ROOTS: -3,1,2", 0},
      {"-1 0 7 -6", kAskAll + "THREE REAL ROOTS: 2,1,-3", 0},
      // Triple roots, for either sign of a.
      {"1 -3 3 -1", kAskAll + "ONLY ONE REAL ROOT: 1", 0},
      {"-1 3 -3 1", kAskAll + "ONLY ONE REAL ROOT: 1", 0},
      // Monotone with d = 0: the search starts at its root.
      {"1 0 1 0", kAskAll + "ONLY ONE REAL ROOT: 0", 0},
      // Repeated root at the local maximum, for either sign of a.
      {"1 3 0 -4", kAskAll + kRepeated + "-2.OTHER ROOT: 1", 0},
      {"-1 0 3 -2", kAskAll + kRepeated + "1.OTHER ROOT: -2", 0},
      // Both extrema above zero, and (with a negative a) both below.
      {"1 0 -3 3", kAskAll + "ONLY ONE REAL ROOT: -2.1038", 0},
      {"-1 0 3 -3", kAskAll + "ONLY ONE REAL ROOT: -2.1038", 0},
      // Tiny values: p(0) p(1) = 2e-400 underflows to 0, which the search takes for a sign
      // change, and every point of [0, 1] is within the tolerance: the first mid is printed.
      {"1e-200 0 0 -2e-200", kAskAll + "ONLY ONE REAL ROOT: 0.5", 0},
  };
  expectDialogues(runCubic, std::begin(cases), std::end(cases));
}

TEST(Cubic, RefusesAZeroAOrAnAnswerThatIsNotANumber) {
  const std::string zero = "ENTER a (NON-ZERO!!): \nBad input.Expected a non-zero number for a.\n";
  const Dialogue cases[] = {
      {"0 1 2 3", zero, 0},
      {"-0 1 2 3", zero, 0},
      {"1 2 x 4", "ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nBad input.Expected a number for c.\n", 0},
      {"1 2 3", kAskAll + "Bad input.Expected a number for d.\n", 0},
  };
  expectDialogues(runCubic, std::begin(cases), std::end(cases));
}

// Inputs on which stepping one unit at a time, or bisecting to |p| <= 1e-8, would not end.
TEST(Cubic, FarRootsAndHugeCoefficientsEnd) {
  const Dialogue cases[] = {
      // A root 1e10 away from the start: the steps start doubling after a million.
      {"1 0 0 -1e30", kAskAll + "ONLY ONE REAL ROOT: 1e+10", 0},
      {"1 0 0 1e300", kAskAll + "ONLY ONE REAL ROOT: -1e+100", 0},
      // Start points past 2^53, where a unit step does not move, and values the
      // tolerance cannot reach: the bisections stop when the bracket cannot shrink.
      {"1 -6e20 1.1e41 -6e60", kAskAll + "THREE REAL ROOTS: 1e+20,2e+20,3e+20", 0},
      {"-1 6e20 -1.1e41 6e60", kAskAll + "THREE REAL ROOTS: 3e+20,2e+20,1e+20", 0},
      {"1e300 0 0 1e300", kAskAll + "ONLY ONE REAL ROOT: -1", 0},
      // The discriminant overflows to NaN, and the search cannot go on: the roots are found
      // as the check finds them (p(-1) = 0 exactly), and so are the others the search
      // cannot reach.
      {"1e300 1e300 1e300 1e300", kAskAll + "ONLY ONE REAL ROOT: -1", 0},
      {"1e200 1e200 1e200 1e200", kAskAll + "ONLY ONE REAL ROOT: -1", 0},
      {"4 1e200 -5.28578 -2", kAskAll + "THREE REAL ROOTS: -2.5e+199,-1.41421e-100,1.41421e-100", 0},
      {"-4 -1e200 5.28578 2", kAskAll + "THREE REAL ROOTS: 1.41421e-100,-1.41421e-100,-2.5e+199", 0},
      // A root near -1/a = -2e323, beyond the largest double: it cannot be printed.
      {"5e-324 1 0 0", kAskAll + kNotFound, 0},
      // The search rightwards from 0 meets no sign change before the values overflow.
      {"5e-324 -1 0 -1", kAskAll + kNotFound, 0},
      // The bracket stops shrinking where a x^2 overflows: p is -inf at one end and finite
      // and positive at the other, a sign change all the same, so its mid is the root.
      {"1e308 0 1 1.7976931348623157e308", kAskAll + "ONLY ONE REAL ROOT: -1.21592", 0},
      {"1e308 3 5.634 1.7976931348623157e308", kAskAll + "ONLY ONE REAL ROOT: -1.21592", 0},
  };
  expectDialogues(runCubic, std::begin(cases), std::end(cases));
}

// The search and bisection as first written, unbounded: for cubics whose roots are near
// their start points, findRoot must give the very same double.
double plainFindRoot(double a, double b, double c, double d, double start) {
  auto p = [&](double x) { return ((a * x) * x) * x + (b * x) * x + c * x + d; };
  if (p(start) == 0) return start;
  const double ct = a > 0 ? (p(start) > 0 ? -1 : 1) : (p(start) > 0 ? 1 : -1);
  double i = start;
  while (p(i) * p(i + ct) > 0) i += ct;
  if (p(i + ct) == 0) return i + ct;
  double low = std::min(i, i + ct);
  double high = std::max(i, i + ct);
  double mid = (high + low) / 2;
  while (std::fabs(p(mid)) > 1e-08) {
    if (p(mid) > 0) (a > 0 ? high : low) = mid;
    if (p(mid) < 0) (a > 0 ? low : high) = mid;
    mid = (high + low) / 2;
  }
  return mid;
}

TEST(Cubic, FindRootKeepsTheFixedArithmetic) {
  // Coefficients large enough that 1e-8 lies near the last bits of p: there the order of
  // the operations in p decides where the bisection stops.
  const double cases[][5] = {
      {1, 0, 1, 1, 0},
      {-1, 0, 7, -6, 1.5},
      {-4523.5603618759906, 53.846527759443319, -7.4840883508780722, -76902.470676236582, 0},
      {6319.763663876799, 62.812969455217527, 2.4346604081534213, 769845.58930445916, 0},
      {2783.3377087319705, -5.1929628648554882, 1.3494651673232596, -824737.95320267498, 0},
      {-9384.4177318075363, 371.62085531535286, -6.4685275102982658, 806159.04114708921, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findRoot(c[0], c[1], c[2], c[3], c[4]), plainFindRoot(c[0], c[1], c[2], c[3], c[4]))
        << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " from " << c[4];
  }
}

}  // namespace
