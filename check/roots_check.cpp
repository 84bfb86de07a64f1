/*
 * Compares the roots that a quadratic or cubic solver prints with certified roots of the same
 * polynomial and words the result. Each model function first finds the certified roots, then fills
 * the printed ones, which judge pairs with their nearest certified root, and last looks for causes
 * of a mismatch. The quadratic's printed roots are recomputed here from its coefficients, while
 * the cubic's come from the dialogue. rootsLines and rootsAlarm only read the finished model, so
 * whatever they report must be stored in it before.
 */
#include "check/roots_check.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>

#include "check/words.h"

namespace check {

using proven::Root;

// The sign is written separately and the digits come from the absolute value, so a negative
// imaginary part does not get two signs.
std::string rootLine(const Root& r) {
  std::string s = "check: root " + proven::decimal(r.re);
  if (!r.real()) {
    s += r.im.mid() > 0 ? '+' : '-';
    s += proven::decimal(fabs(r.im));
    s += 'i';
  }
  return s;
}

namespace {

// Serves to pick the nearest root and to give the size of an error; whether a printed root is
// right is decided on the enclosures, in standingOf.
std::complex<double> nearestDoubles(const Root& r) { return {r.reDouble(), r.imDouble()}; }

std::string show(const Root& r) {
  std::string re = proven::decimal(r.re, 6);
  if (r.real()) return re;
  return re + (r.im.mid() > 0 ? "+" : "-") + proven::decimal(fabs(r.im), 6) + "i";
}

std::string show(const PrintedRoot& p) {
  if (p.im == 0) return six(p.re);
  return six(p.re) + (p.im > 0 ? "+" : "-") + six(std::fabs(p.im)) + "i";
}

// The reference root nearest to a printed one (its index).
std::size_t nearest(const std::vector<Root>& roots, const PrintedRoot& p) {
  // The strict comparison keeps the lower index on a tie. A printed root that is not finite has no
  // distance below infinity, so index 0 is returned. The caller must pass at least one root, since
  // judge indexes with the result.
  std::size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < roots.size(); ++k) {
    const double d = std::abs(nearestDoubles(roots[k]) - std::complex<double>(p.re, p.im));
    if (d < bestDistance || (std::isnan(bestDistance) && k == 0)) best = k, bestDistance = d;
  }
  return best;
}

// How a printed root stands against the root: the worse of its two parts.
Standing standingOf(const PrintedRoot& p, const Root& r) {
  // A real root printed without an imaginary part is judged on its real part alone. A complex root
  // printed as real is still judged on both: 1 against 1+2i has a matching real part, but its
  // imaginary part is off by 2, so the whole is off. Taking the maximum relies on the order of the
  // enumerators in Standing.
  const Standing re = standing(p.re, Reference::of(r.re, ""));
  const Standing im = r.real() && p.im == 0 ? Standing::reference : standing(p.im, Reference::of(r.im, ""));
  return std::max(re, im);  // the enumerators run from the best to the worst
}

// Each printed root against its nearest root; returns how many are proven wrong.
int judge(RootsModel& m, std::vector<int>& hits) {
  // Needs m.roots and m.printed filled beforehand. hits counts, for each certified root, the
  // printed roots paired with it; several printed roots may share one, as the pairing is not one
  // to one.
  int off = 0;
  hits.assign(m.roots.size(), 0);
  for (const PrintedRoot& p : m.printed) {
    const std::size_t k = nearest(m.roots, p);
    ++hits[k];
    const Root& r = m.roots[k];
    const std::string subject = "check: " + p.name + " " + show(p);
    const Standing s = standingOf(p, r);
    switch (s) {
      case Standing::reference:
      case Standing::inside:
        m.judged.push_back(subject + " is the root " + show(r) + " to the digits shown");
        break;
      case Standing::sixDigits:
        m.judged.push_back(subject + " agrees with the root " + show(r) + " to the 6 digits shown");
        break;
      case Standing::oneUnit:
        m.judged.push_back(subject + " agrees with the root " + show(r) + " to within one unit in its last digit");
        break;
      case Standing::unsure:
        m.judged.push_back(subject + " lies near the root " + show(r));
        break;
      case Standing::off:
        ++off;
        // An infinite or NaN root has no meaningful distance to report, so it gets its own
        // wording.
        if (!std::isfinite(p.re) || !std::isfinite(p.im))
          m.judged.push_back(subject + " is not a finite number; the nearest root is " + show(r));
        else
          m.judged.push_back(subject + " is off by " + six(std::abs(std::complex<double>(p.re, p.im) - nearestDoubles(r))) +
                             " from the root " + show(r));
        break;
    }
  }
  return off;
}

// "1, 2 and 3" of the real roots (with multiplicity), or of all roots.
std::string listOf(const std::vector<Root>& roots, bool realOnly) {
  std::vector<std::string> parts;
  for (const Root& r : roots)
    if (!realOnly || r.real()) parts.push_back(show(r));
  std::string s;
  for (std::size_t k = 0; k < parts.size(); ++k)
    s += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return s;
}

std::size_t realCount(const std::vector<Root>& roots) {
  return std::size_t(std::count_if(roots.begin(), roots.end(), [](const Root& r) { return r.real(); }));
}

}  // namespace

// Without certified roots the model returns with certified false and wrong false, so no alarm can
// follow. Otherwise the solver's formula is repeated in doubles, its roots are judged, and a cause
// is sought by comparing its discriminant with one computed in balls.
RootsModel quadraticModel(double a, double b, double c) {
  RootsModel m;
  const auto roots = proven::polynomialRoots({a, b, c});
  if (!roots) return m;
  m.certified = true;
  m.roots = *roots;
  // The tool's own arithmetic.
  const double det = b * b + (-4 * a) * c;
  // The operations and their grouping must stay as they are, since the rounding and overflow being
  // examined depend on them. For 1, -3, 2 det is 1 and the roots are 2 and 1; for 1, 2, 5 det is
  // -16 and the roots are -1+2i and -1-2i. A NaN det, from infinity minus infinity, fails both
  // tests and ends in the last branch with a NaN imaginary part.
  if (det == 0) {
    m.printed.push_back({"ROOT_1 = ROOT_2 =", (std::sqrt(det) - b) / (a + a), 0});
  } else if (det > 0) {
    m.printed.push_back({"Root 1 =", (std::sqrt(det) - b) / (a + a), 0});
    m.printed.push_back({"Root 2 =", (-b - std::sqrt(det)) / (a + a), 0});
  } else {
    const double re = b / (a * -2), im = std::sqrt(-det) / (a + a);
    m.printed.push_back({"Root 1 =", re, im});
    m.printed.push_back({"Root 2 =", re, -im});
  }
  std::vector<int> hits;
  const int off = judge(m, hits);
  // The kind of roots is compared as well as their digits: a tiny imaginary part printed as 0 can
  // agree to six digits, yet the solver then reports real roots where the true ones are complex.
  const bool trueReal = realCount(m.roots) == 2, printedReal = det >= 0;
  m.wrong = off > 0 || trueReal != printedReal;
  m.truth = "the roots are " + listOf(m.roots, false);

  // The discriminant's two products in doubles: one beyond the double's range (overflow),
  // or below its least normal size (underflow, its digits lost) where the exact one is not.
  const Ball::Precision bits(512);
  // Each coefficient becomes a ball before the multiplication; Ball(b * b) would already carry the
  // double's rounding or overflow.
  const Ball exactDet = Ball(b) * Ball(b) - Ball(4.0) * Ball(a) * Ball(c);
  const double bb = b * b, ac = (-4 * a) * c;
  const double least = std::numeric_limits<double>::min();
  const bool overflow = !std::isfinite(bb) || !std::isfinite(ac) || !std::isfinite(det);
  // A product with a zero factor is truly 0 and does not count as underflow. With b = 1e-170, b*b
  // would be 1e-340, which a double stores as 0.
  const bool underflow =
      !overflow && ((b != 0 && std::fabs(bb) < least) || (a != 0 && c != 0 && std::fabs(ac) < least));
  // A sign is given only where the ball lies wholly on one side of 0; otherwise it is 0.
  const int exactSign = exactDet.above(0) ? 1 : exactDet.below(0) ? -1 : 0;
  const int toolSign = det > 0 ? 1 : det < 0 ? -1 : 0;
  const std::string products = "b*b = " + six(bb) + " and -4*a*c = " + six(ac) +
                               " in double precision, where their exact values are " +
                               proven::decimal(Ball(b) * Ball(b), 6) + " and " +
                               proven::decimal(Ball(-4.0) * Ball(a) * Ball(c), 6);
  const std::string exactShown = proven::decimal(exactDet, 6);
  // At most one discriminant cause is named, and the order matters: after an overflow or underflow
  // the sign and size of det are mere consequences, so those are tested before cancellation.
  if (!m.wrong) {
    // Right to the digits shown: nothing to explain.
  } else if (overflow)
    m.causes.push_back("check: cause: overflow in the discriminant: " + products +
                       ", so the formula cannot give the roots");
  else if (underflow)
    m.causes.push_back("check: cause: underflow in the discriminant: " + products + ", so it is computed as " +
                       six(det) + " where its exact value is " + exactShown +
                       (exactSign != toolSign ? ", and the case printed is not the true one" : ""));
  else if (exactSign != toolSign)
    m.causes.push_back("check: cause: b*b and 4*a*c nearly cancel: the discriminant is computed as " + six(det) +
                       " where its exact value is " + exactShown + ", so the case printed is not the true one");
  else if (!exactDet.holdsZero() && std::fabs(det - exactDet.mid()) > 1e-12 * std::fabs(exactDet.mid()))
    m.causes.push_back("check: cause: b*b and 4*a*c nearly cancel: the discriminant is computed as " + six(det) +
                       " where its exact value is " + exactShown);
  // The formula's subtraction: -b and sqrt(det) of opposite signs cancel.
  if (det > 0 && b != 0 && off > 0 && !overflow) {
    // The digits lost are the logarithm of the sum of the two magnitudes over their difference.
    // For 1, 100000, 1 the sum is about 2e5 and the difference about 2e-5, so about 10 digits
    // cancel. Equal magnitudes would divide by zero and are given 17. This cause can stand beside
    // one for the discriminant.
    const double s = std::sqrt(det);
    const double kept = std::fabs(std::fabs(b) - s);
    const double lost = kept > 0 ? std::log10((std::fabs(b) + s) / kept) : 17;
    if (lost >= 3) {
      // The sign of b decides which root suffers: a positive b cancels against +sqrt(det), a
      // negative one against -sqrt(det).
      const std::string which = b > 0 ? "Root 1 = (sqrt(det) - b)/(2a)" : "Root 2 = (-b - sqrt(det))/(2a)";
      m.causes.push_back("check: cause: cancellation in the quadratic formula: " + which +
                         " subtracts two numbers that agree in about " + six(std::round(lost)) + " digits (|b| = " +
                         six(std::fabs(b)) + ", sqrt(det) = " + exact(s) +
                         "); the product of the roots, c/a, gives the small root without it");
    }
  }
  return m;
}

namespace {

// Another grouping, such as Horner's, would round differently and could move a value across the
// 1e-08 limit that cubicModel tests it against.
double cubicValue(double x, double a, double b, double c, double d) {
  return ((a * x) * x) * x + (b * x) * x + c * x + d;  // as the tool evaluates it
}

}  // namespace

// The certified roots and the sentence for the alarm are set before the dialogue's ending is
// looked at, so a dialogue that was not answered still lists the true roots, with nothing judged
// and no alarm.
RootsModel cubicModel(const CubicResult& dialogue) {
  RootsModel m;
  const double a = dialogue.a, b = dialogue.b, c = dialogue.c, d = dialogue.d;
  const auto roots = proven::polynomialRoots({a, b, c, d});
  if (!roots) return m;
  m.certified = true;
  m.roots = *roots;
  const std::size_t real = realCount(m.roots);
  m.truth = real == 1 ? "the one real root is " + listOf(m.roots, true)
                      : "the real roots are " + listOf(m.roots, true);
  if (dialogue.ending != Ending::answered) return m;
  if (dialogue.kind == CubicResult::notFound) {
    // The tool prints no root where one lies beyond the largest double: true, if so.
    const Root* beyond = nullptr;
    for (const Root& r : m.roots)
      if (r.real() && !std::isfinite(r.reDouble())) beyond = &r;
    // Finding no root is right only if some real root exceeds the double's range: 1e-200 x^3 -
    // 1e200 x^2 has one at 1e400. Returning here leaves m.printed empty, which rootsAlarm relies
    // on.
    m.wrong = beyond == nullptr;
    if (beyond)
      m.judged.push_back("check: the tool says a real root lies beyond the range of double precision, and so it "
                         "does: " + show(*beyond));
    else
      m.judged.push_back("check: the tool found no root, but the polynomial has " + std::to_string(real) +
                         " real root(s)");
    return m;
  }
  for (std::size_t k = 0; k < dialogue.roots.size(); ++k)
    m.printed.push_back({dialogue.roots.size() == 1 ? "the printed root" : "printed root " + std::to_string(k + 1),
                         shown(dialogue.roots[k]), 0});
  std::vector<int> hits;
  const int off = judge(m, hits);
  // The real roots the tool reports, counted with multiplicity: a repeated root counts twice.
  const std::size_t reported = dialogue.kind == CubicResult::repeated ? 3 : m.printed.size();
  // A wrong count is an error even when each printed root is accurate, as when one root is printed
  // for a polynomial with three real ones.
  m.wrong = off > 0 || reported != real;
  for (const PrintedRoot& p : m.printed) {
    const Root& r = m.roots[nearest(m.roots, p)];
    const double value = cubicValue(p.re, a, b, c, d);
    // For x^3 the point 0.002 gives 8e-09, which passes the limit although the root is 0.
    if (standingOf(p, r) == Standing::off && std::fabs(value) <= 1e-8)
      m.causes.push_back("check: cause: the iteration stops early: it ends once |p(x)| <= 1e-08, and p(" + six(p.re) +
                         ") = " + six(value) + " although the root is " + show(r) +
                         " (a small value of the polynomial need not mean a point near a root)");
  }
  if (reported != real)
    m.causes.push_back("check: cause: the tool's classification reports " + std::to_string(reported) +
                       " real root(s), counted with multiplicity; the polynomial has " + std::to_string(real));
  for (std::size_t k = 0; k < m.roots.size(); ++k)
    if (hits[k] > 1 && m.printed.size() == 3)
      m.causes.push_back("check: cause: the iteration found another root: " + std::to_string(hits[k]) +
                         " printed roots lead to the root " + show(m.roots[k]));
  return m;
}

Lines rootsLines(const RootsModel& m) {
  if (!m.certified) return {"check: reference unknown", "check: the check cannot decide: a coefficient is not a finite number"};
  Lines out;
  for (const Root& r : m.roots) out.push_back(rootLine(r));
  out.push_back(
      "check: method: the roots of the exact coefficients, each proven in a ball that holds exactly one root (ball "
      "arithmetic); a multiple root, which no ball can isolate, from its exact formula");
  for (const std::string& l : m.judged) out.push_back(l);
  for (const std::string& l : m.causes) out.push_back(l);
  // Three certified roots mark a cubic, so the quadratic, which can print complex pairs, does not
  // get this note. The test for an empty list must come before front().
  if (realCount(m.roots) < m.roots.size() && !m.printed.empty() && m.printed.front().im == 0 && m.roots.size() == 3)
    out.push_back("check: the tool prints real roots only; the complex pair above is not among its answers");
  return out;
}

// The true roots come first, then what was printed: "the roots are 1 and 2, not 1 and 2.5".
// Nothing printed means the cubic solver reported no root, so its message is quoted instead.
Alarm rootsAlarm(const RootsModel& m) {
  if (!m.wrong) return std::nullopt;
  std::string said;
  for (std::size_t k = 0; k < m.printed.size(); ++k)
    said += (k == 0 ? "" : k + 1 == m.printed.size() ? " and " : ", ") + show(m.printed[k]);
  if (said.empty()) said = "\"ROOT NOT FOUND\"";
  return m.truth + ", not " + said;
}

}  // namespace check
