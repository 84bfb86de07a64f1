#include "check/integral_check.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/differentiation/autodiff.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "check/budget.h"
#include "check/word_forms.h"
#include "expression/reading.h"

namespace check {

namespace {

using reading::Reading;

using Dual = boost::math::differentiation::autodiff_fvar<double, 1>;
constexpr double kPi = boost::math::constants::pi<double>();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Cells of the first look at the range; break points within a cell are found by a root finder.
constexpr int kCells = 512;
// At most this many break points are split at (a function that turns infinitely often, such
// as sin(^_1( near 0, has more); fewer when one evaluation costs much (see maxBreaks).
constexpr std::size_t kMaxBreaks = 400;
// The Gauss-Kronrod rule of every smooth piece: 61 points, the 30-point Gauss rule inside it
// for the error estimate.
constexpr int kRulePoints = 61;
using Rule = boost::math::quadrature::gauss_kronrod<double, kRulePoints>;
// Shares of the work limit: the search for break points stops when it has spent this part,
// and each break point found reserves the work its piece will need at least.
constexpr double kSearchShare = 0.3;
constexpr double kPieceShare = 0.4;
constexpr long kEvaluationsPerPiece = 10 + kRulePoints;  // its checks, then one rule

// A place where the function may lose smoothness, as the reading shows it at one x: the
// argument (or divisor, or the value itself for an area) and its slope, and the values at
// which it breaks: `base` and, with a period, base + m * period for every whole m. At a kink
// (a modulus, or the sign change of an area) each side is smooth up to the break; anywhere
// else the value or the slope may be unbounded there.
struct Site {
  double v, slope;
  double base, period;  // period 0: base only
  bool kink;
};

// Records the sites of one reading, or only the one with a given index.
struct Sites {
  std::vector<Site> all;
  std::size_t only = std::size_t(-1), seen = 0;
  void add(const Dual& a, double base, double period, bool kink) {
    if (only == std::size_t(-1) || seen++ == only)
      all.push_back({static_cast<double>(a), a.derivative(1), base, period, kink});
  }
  // A word's breaks follow from its domain rule (the points the domain checks reject, where
  // the true function has its poles or ends), and the modulus has its kink.
  void word(std::size_t row, int digit, const Dual& a) {
    using words::Rule;
    switch (words::kWords[row].rule) {
      case Rule::Odd:  // tan(, sec(: poles at odd multiples of pi/2
        add(a, kPi / 2, kPi, false);
        break;
      case Rule::Even:  // csc(, cot(: poles at multiples of pi
        add(a, 0, kPi, false);
        break;
      case Rule::Zero:  // ^_d( for d > 0: a pole at 0 (1/x^0 is 1 everywhere)
        if (digit > 0 || row != words::kNegativePower) add(a, 0, 0, false);
        break;
      case Rule::NonPositive:  // log(, sr(: the domain ends at 0
      case Rule::Negative:
        add(a, 0, 0, false);
        break;
      case Rule::None:
        break;
    }
    if (row == words::kModulus) add(a, 0, 0, true);
  }
  void divisor(const Dual& b) { add(b, 0, 0, false); }
};

// The function (or its absolute value, for an area), every evaluation charged to the budget.
class Integrand {
 public:
  Integrand(const char* text, bool area, Budget& budget)
      : reading_(text), area_(area), budget_(budget), cost_(reading_.cost()) {}
  Budget& budget() const { return budget_; }
  long cost() const { return cost_; }

  double operator()(double x) const {
    budget_.spend(cost_);
    const double v = reading_(x);
    return area_ ? std::fabs(v) : v;
  }
  std::vector<Site> sites(double x) const { return look(x, std::size_t(-1)); }
  Site site(double x, std::size_t k) const {
    const std::vector<Site> s = look(x, k);
    return s.empty() ? Site{kNaN, kNaN, 0, 0, true} : s.front();
  }

 private:
  std::vector<Site> look(double x, std::size_t only) const {
    budget_.spend(cost_ * Budget::kDualFactor);
    Sites s;
    s.only = only;
    const Dual f = reading_(boost::math::differentiation::make_fvar<double, 1>(x), s);
    if (area_) s.add(f, 0, 0, true);  // |f| turns where f changes sign
    return s.all;
  }

  Reading reading_;
  bool area_;
  Budget& budget_;
  long cost_;
};

// A point in [lo, hi] where g changes sign (glo and ghi differ in sign), to a few units in
// the last place, by Alefeld, Potra and Shi's method (TOMS 748); zero first where the bracket
// holds it, the commonest break point. Returns the end of the last bracket where g is nearer 0.
template <class G>
double crossing(G g, double lo, double hi, double glo, double ghi) {
  if (lo < 0 && hi > 0) {
    const double g0 = g(0.0);
    if (g0 == 0) return 0.0;
    if (!std::isfinite(g0)) return 0.0;
    if ((g0 < 0) == (glo < 0))
      lo = 0, glo = g0;
    else
      hi = 0, ghi = g0;
  }
  std::uintmax_t iterations = 64;
  try {
    const auto [a, b] = boost::math::tools::toms748_solve(
        [&](double x) {
          const double v = g(x);
          return std::isfinite(v) ? v : (v > 0 ? 1e300 : -1e300);
        },
        lo, hi, glo, ghi, boost::math::tools::eps_tolerance<double>(), iterations);
    return a + (b - a) / 2;
  } catch (const std::exception&) {
    return lo + (hi - lo) / 2;
  }
}

// The break values of a site between two of its values, in order, at most `limit` of them;
// `more` tells whether there were others.
std::vector<double> breakValues(const Site& s, double v0, double v1, std::size_t limit, bool& more) {
  const double lo = std::min(v0, v1), hi = std::max(v0, v1);
  std::vector<double> out;
  if (s.period == 0) {
    if (lo <= s.base && s.base <= hi) out.push_back(s.base);
  } else {
    const double m0 = std::ceil((lo - s.base) / s.period), m1 = std::floor((hi - s.base) / s.period);
    for (double m = m0; m <= m1; ++m) {
      if (out.size() >= limit) {
        more = true;
        break;
      }
      out.push_back(s.base + m * s.period);
    }
  }
  if (out.size() > limit) out.resize(limit), more = true;
  return out;
}

// How the function behaves on one side of a break point s, within distance w.
struct Side {
  bool pole = false;      // not integrable: infinite there, or growing at least like 1/|x - s|
  bool singular = false;  // unbounded but integrable: tanh-sinh
  double exponent = 0;    // p in |f| ~ |x - s|^-p
};

Side lookAt(const Integrand& f, double s, double w, int direction) {
  Side side;
  const double ulp = std::max(std::fabs(s), 1e-300) * 4.5e-16;
  auto at = [&](double d) { return f(s + direction * std::max(d, 4 * ulp)); };
  const double d1 = w * 1e-6, d2 = w * 1e-9, d3 = w * 1e-12;
  const double f1 = at(d1), f2 = at(d2), f3 = at(d3), f0 = f(s);
  if (std::isinf(f2) || std::isinf(f3)) {
    side.pole = true;
    return side;
  }
  if (!std::isfinite(f1) || !std::isfinite(f2) || !std::isfinite(f3)) return side;
  const double g2 = std::max(std::fabs(f2), 1e-300), g3 = std::max(std::fabs(f3), 1e-300);
  const double span = std::log(std::max(d2, 4 * ulp) / std::max(d3, 4 * ulp));
  side.exponent = span > 0 ? std::log(g3 / g2) / span : 0;
  if (side.exponent > 0.9 && g3 > 1e6) side.pole = true;
  if (!std::isfinite(f0) || (g3 > 2 * std::max(std::fabs(f1), 1.0) && side.exponent > 0.01))
    side.singular = true;
  return side;
}

// One tanh-sinh rule for the program: making its table of points is the costly part. Ten
// refinements at most: past them an end point is left to the Gauss-Kronrod pieces.
boost::math::quadrature::tanh_sinh<double>& tanhSinh() {
  static boost::math::quadrature::tanh_sinh<double> rule(10);
  return rule;
}

struct Exhausted {};

// One interval of the quadrature: the rule's result and error estimate, and the least and
// greatest values met, which bound the error when the rule cannot be trusted.
struct Interval {
  double a, b, q, err, low, high;
  double l1;  // the integral of |f|, by the same rule
  bool operator<(const Interval& o) const { return err < o.err; }
};

Interval ruleOn(const Integrand& f, double a, double b) {
  double low = std::numeric_limits<double>::infinity(), high = -low;
  bool finite = true;
  auto g = [&](double x) {
    double v = f(x);
    if (!std::isfinite(v)) finite = false, v = 0;
    low = std::min(low, v), high = std::max(high, v);
    return v;
  };
  double err = 0, l1 = 0;
  const double q = Rule::integrate(g, a, b, 0, 0, &err, &l1);
  // With no refinement, the rule's estimate is that of the interval mapped onto [-1, 1]: it
  // scales with the interval's half width, as its answer does.
  err *= (b - a) / 2;
  // A sample on a point where the function is not finite: the interval must be split.
  if (!finite) err = std::numeric_limits<double>::infinity();
  return {a, b, q, err, low, high, l1};
}

// Sums with the rounding of each addition carried along.
struct Sum {
  double s = 0, c = 0;
  void add(double v) {
    const double t = s + v;
    c += std::fabs(s) >= std::fabs(v) ? (s - t) + v : (v - t) + s;
    s = t;
  }
  double value() const { return s + c; }
};

// What the quadrature of all the pieces gives.
struct Quadrature {
  double value = 0, error = 0;
  bool exhausted = false;  // the work limit ended the refinement
  int tanhSinhPieces = 0;
  double unfinishedWidth = 0;  // the width of the intervals it left unfinished
};

Quadrature integrateAll(const Integrand& f, const std::vector<double>& breaks,
                        const std::vector<bool>& singular) {
  Quadrature out;
  Budget& budget = f.budget();
  const long ruleCost = kRulePoints * f.cost();
  std::vector<Interval> done;  // finished: tanh-sinh pieces, and intervals that cannot be split
  std::vector<Interval> open;  // a heap: the largest error first
  std::size_t singularLeft = std::size_t(std::count(singular.begin(), singular.end(), true));
  double openError = 0;
  for (std::size_t j = 0; j + 1 < breaks.size(); ++j) {
    const double a = breaks[j], b = breaks[j + 1];
    if (singular[j]) {
      // Each tanh-sinh piece may spend a fair part of what is left beyond one rule per piece.
      const long reserve = long(breaks.size()) * ruleCost;
      const long allowance = (budget.left() - reserve) / long(singularLeft--);
      if (allowance > 0) {
        Budget own(allowance);
        auto g = [&](double x) {
          if (!own.spend(f.cost())) throw Exhausted{};
          const double v = f(x);
          return (x == a || x == b) && !std::isfinite(v) ? 0.0 : v;
        };
        try {
          double err = 0, l1 = 0;
          const double v = tanhSinh().integrate(g, a, b, 1e-15, &err, &l1);
          // Its estimate is the change between its last two levels, of which the last is
          // better still (the error falls about as the square at each level): taken as it is,
          // once the levels agree to 1e-10.
          if (std::isfinite(v) && std::isfinite(err) && err <= 1e-10 * std::max(l1, 1.0)) {
            done.push_back({a, b, v, err, 0, 0, l1});
            ++out.tanhSinhPieces;
            continue;
          }
        } catch (const Exhausted&) {
        } catch (const std::exception&) {
        }
      }
    }
    open.push_back(ruleOn(f, a, b));
    openError += open.back().err;
  }
  std::make_heap(open.begin(), open.end());
  // Refine where the error is largest until the estimate is far below what the reference
  // must meet, the intervals can no longer be split, or the work limit is reached.
  auto total = [&] {
    Sum s;
    for (const Interval& i : done) s.add(i.q);
    for (const Interval& i : open) s.add(i.q);
    return s.value();
  };
  double estimate = total();
  long splits = 0;
  double doneError = 0;
  for (const Interval& i : done) doneError += i.err;
  while (!open.empty() && !(doneError + openError <= 1e-14 * std::max(1.0, std::fabs(estimate)))) {
    if (!budget.canSpend(2 * ruleCost)) {
      out.exhausted = true;
      break;
    }
    std::pop_heap(open.begin(), open.end());
    const Interval worst = open.back();
    open.pop_back();
    const double mid = worst.a + (worst.b - worst.a) / 2;
    // Neighbouring doubles, or an estimate at what rounding allows (the sample points, a few
    // units in the last place of x apart from the true ones, move the values by about
    // eps * |x| / width of their spread): the rule's answer stands.
    const double width = worst.b - worst.a;
    const double rounding =
        8 * kEps * worst.l1 * std::max(1.0, std::max(std::fabs(worst.a), std::fabs(worst.b)) / width);
    if (!(mid > worst.a && mid < worst.b) || worst.err <= rounding) {
      openError -= worst.err;
      doneError += worst.err;
      done.push_back(worst);
      continue;
    }
    for (const Interval& half : {ruleOn(f, worst.a, mid), ruleOn(f, mid, worst.b)}) {
      open.push_back(half);
      std::push_heap(open.begin(), open.end());
      openError += half.err;
      estimate += half.q;
    }
    openError -= worst.err;
    estimate -= worst.q;
    // The rounding of the sum: no rule can give less, so refining further only spends work.
    if (++splits % 64 == 0) {
      double l1 = 0, err = 0;
      for (const Interval& i : open) l1 += i.l1, err += i.err;
      for (const Interval& i : done) l1 += i.l1;
      openError = err;  // refreshed: the running one drifts by rounding
      if (doneError + openError <= 2 * kEps * l1) break;
    }
  }
  out.value = total();
  // Where the work limit ended the refinement, an interval whose estimate is not yet small
  // may be under-resolved: the rule's estimate can then be far too small, but the integral
  // and the rule's answer both lie between width * least and width * greatest value met.
  const double goal = 1e-14 * std::max(1.0, std::fabs(out.value));
  const double allWidth = breaks.back() - breaks.front();
  double error = doneError;
  for (const Interval& i : open) {
    const double width = i.b - i.a;
    if (out.exhausted && i.err > goal * width / allWidth) {
      error += std::max(i.err, width * (i.high - i.low));
      out.unfinishedWidth += width;
    } else {
      error += i.err;
    }
  }
  out.error = error;
  return out;
}

// The break points of the range [lo, hi]: where a site meets one of its break values, each
// told singular unless it is a kink only.
struct Breaks {
  std::vector<double> at;               // in order, lo and hi included
  std::vector<bool> kinkOnly;           // for each
  bool incomplete = false;              // some were not looked for (too many, or the search's share spent)
  bool unlocatedMayBeSingular = false;  // and those may be poles or edges, not kinks only
};

Breaks findBreaks(const Integrand& f, double lo, double hi) {
  Budget& budget = f.budget();
  const long start = budget.left();
  const long searchLimit = long(kSearchShare * double(start));
  const std::size_t most = std::min<std::size_t>(
      kMaxBreaks, std::size_t(kPieceShare * double(start) / double(kEvaluationsPerPiece * f.cost())));
  auto searchSpent = [&] { return start - budget.left() > searchLimit; };

  // A first look at the range: the sites at the corners of the cells.
  std::vector<double> xs(kCells + 1);
  std::vector<std::vector<Site>> grid(kCells + 1);
  for (int i = 0; i <= kCells; ++i) {
    xs[i] = i == kCells ? hi : lo + (hi - lo) * i / kCells;
    grid[i] = f.sites(xs[i]);
  }
  std::vector<std::pair<double, bool>> found;  // the point, and whether it is a kink only
  Breaks out;
  const std::size_t nSites = grid[0].size();
  for (std::size_t k = 0; k < nSites && !out.incomplete; ++k) {
    double scale = 0;
    for (int i = 0; i <= kCells; ++i)
      if (std::isfinite(grid[i][k].v)) scale = std::max(scale, std::fabs(grid[i][k].v));
    for (int i = 0; i < kCells && !out.incomplete; ++i) {
      const Site& s0 = grid[i][k];
      const Site& s1 = grid[i + 1][k];
      if (!std::isfinite(s0.v) || !std::isfinite(s1.v)) continue;
      auto value = [&](double x) { return f.site(x, k).v; };
      // Where the site turns within the cell (its slope changes sign), the cell is looked at
      // as two monotone halves, so that a break value crossed twice, or touched, is found.
      double ts[3] = {xs[i], xs[i + 1], xs[i + 1]}, vs[3] = {s0.v, s1.v, s1.v};
      int ends = 2;
      const double tolerance = 1e-12 * std::max(scale, 1.0);
      if (std::isfinite(s0.slope) && std::isfinite(s1.slope) && (s0.slope < 0) != (s1.slope < 0) &&
          s0.slope != 0 && s1.slope != 0) {
        if (searchSpent()) {
          out.incomplete = true, out.unlocatedMayBeSingular = !s0.kink;
          break;
        }
        const double t =
            crossing([&](double x) { return f.site(x, k).slope; }, xs[i], xs[i + 1], s0.slope, s1.slope);
        const double vt = value(t);
        if (std::isfinite(vt) && t > xs[i] && t < xs[i + 1]) {
          ts[1] = t, vs[1] = vt, ends = 3;
          bool more = false;
          if (!breakValues(s0, vt - tolerance, vt + tolerance, 1, more).empty())
            found.push_back({t, s0.kink});
        }
      }
      bool more = false;
      for (int e = 0; e + 1 < ends && !more; ++e) {
        const double xa = ts[e], xb = ts[e + 1], va = vs[e], vb = vs[e + 1];
        for (double c : breakValues(s0, va, vb, most - std::min(most, found.size()), more)) {
          if (searchSpent()) {
            more = true;
            break;
          }
          double x = xb;
          if (va == c)
            x = xa;
          else if (vb != c)
            x = crossing([&](double t) { return value(t) - c; }, xa, xb, va - c, vb - c);
          found.push_back({x, s0.kink});
        }
      }
      if (more) {
        out.incomplete = true, out.unlocatedMayBeSingular = !s0.kink;
        break;
      }
    }
  }
  found.push_back({lo, true});
  found.push_back({hi, true});
  std::sort(found.begin(), found.end());
  // One break point where two sites meet the same point (a square root of a modulus, say),
  // though their root finders stop a few units in the last place apart; the range's ends stay.
  const double near = 1e-12 * (hi - lo);
  for (const auto& [x, kink] : found) {
    if (!out.at.empty() && x - out.at.back() <= near) {
      out.kinkOnly.back() = out.kinkOnly.back() && kink;
      if (x == hi) out.at.back() = hi;
    } else {
      out.at.push_back(x);
      out.kinkOnly.push_back(kink);
    }
  }
  return out;
}

}  // namespace

IntegralReference integralReference(const char* text, double ll, double ul, bool area) {
  IntegralReference r;
  if (ll == ul) {
    r.value = 0.0;
    r.method = "none needed: the limits are equal";
    return r;
  }
  Budget budget(kIntegralUnits);
  const double lo = std::min(ll, ul), hi = std::max(ll, ul);
  const Integrand f(text, area, budget);
  const Breaks breaks = findBreaks(f, lo, hi);
  r.pieces = int(breaks.at.size()) - 1;

  // Every piece must be defined inside, and every break point integrable from each side.
  std::vector<bool> singular(breaks.at.size() - 1, false);
  for (std::size_t j = 0; j + 1 < breaks.at.size(); ++j) {
    const double a = breaks.at[j], b = breaks.at[j + 1];
    for (double x : {a + (b - a) / 4, a + (b - a) / 2, b - (b - a) / 4}) {
      const double v = f(x);
      if (std::isnan(v)) {
        r.why = "the function is undefined between " + exact(a) + " and " + exact(b) +
                " (at x = " + exact(x) + " its value is nan)";
        return r;
      }
      if (std::isinf(v)) {
        r.why = "the function is infinite at x = " + exact(x);
        return r;
      }
    }
    const double w = b - a;
    const Side right = lookAt(f, a, w, +1), left = lookAt(f, b, w, -1);
    for (auto [side, s] : {std::pair{right, a}, std::pair{left, b}}) {
      if (side.pole) {
        r.why = "the integral diverges at x = " + exact(s) + ", where the function grows like 1/|" +
                (s == 0 ? std::string("x") : "x - " + six(s)) + "|" +
                (side.exponent > 0 ? "^" + six(side.exponent) : std::string(" or faster"));
        return r;
      }
    }
    // tanh-sinh for an end where the function is unbounded, or meets an edge of its domain or
    // a pole of a word (its slope may be unbounded there); Gauss-Kronrod elsewhere, kinks
    // included: each side of a kink is smooth.
    singular[j] = right.singular || left.singular || !breaks.kinkOnly[j] || !breaks.kinkOnly[j + 1];
  }

  const Quadrature q = integrateAll(f, breaks.at, singular);
  r.value = (!area && ul < ll) ? -q.value : q.value;
  r.error = q.error;
  r.searchIncomplete = breaks.incomplete;
  r.unlocatedMayBeSingular = breaks.unlocatedMayBeSingular;
  r.exhausted = q.exhausted;
  r.unfinishedWidth = q.unfinishedWidth;
  r.method = "adaptive Gauss-Kronrod (61 points)";
  if (q.tanhSinhPieces)
    r.method += ", tanh-sinh on " + std::to_string(q.tanhSinhPieces) + " piece(s) with a singular end";
  r.method += ", over " + std::to_string(r.pieces) + " piece(s)";
  return r;
}

namespace {

constexpr double kStep = 1e-07;  // the integrator's step

// Half a unit in the sixth significant digit of v: what printing may hide.
double printRounding(double v) {
  if (v == 0 || !std::isfinite(v)) return 0;
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5);
}

// How far the reference can be trusted, where the check's own work fell short.
Lines trustLines(const IntegralReference& ref) {
  Lines out;
  if (!ref.value) {
    if (ref.searchIncomplete)
      out.push_back(
          "check: the function breaks at more points than the check could look at within its work limit; "
          "one of those it looked at settles that the integral has no value");
    return out;
  }
  if (ref.exhausted)
    out.push_back(
        "check: the work limit was reached before the reference was accurate: it is not trusted to "
        "1e-12; over a width of " +
        six(ref.unfinishedWidth) +
        " the rules had not settled, and there the error may be as large as that width times the "
        "spread of the values met: " +
        six(ref.error) + " in all");
  else if (!ref.trusted())
    out.push_back("check: the reference is not trusted to 1e-12: its error estimate, " + six(ref.error) +
                  ", is larger (the rounding of the sample points and of the sums limits what the rules can "
                  "tell)");
  if (ref.searchIncomplete)
    out.push_back(
        std::string("check: the function turns or breaks at more points than the check could locate "
                    "within its work limit; the reference rests on the ") +
        std::to_string(ref.pieces - 1) + " it located" +
        (ref.unlocatedMayBeSingular ? ", and if one of the others is a pole, the integral has no value"
                                    : ""));
  return out;
}

}  // namespace

bool IntegralReference::trusted() const {
  return value && !exhausted && !(searchIncomplete && unlocatedMayBeSingular) &&
         error <= 1e-12 * std::max(1.0, std::fabs(*value));
}

Lines checkIntegral(const IntegratorResult& dialogue) {
  const char* const text = dialogue.function.c_str();
  const double ll = dialogue.lower, ul = dialogue.upper;
  const bool area = dialogue.choice == 1;
  const IntegralReference ref = integralReference(text, ll, ul, area);
  Lines out;
  out.push_back("check: reference " + (ref.value ? exact(*ref.value) : std::string("none")));
  if (ref.value)
    out.push_back("check: method: " + ref.method + "; error " + (ref.exhausted ? "bound " : "estimate ") +
                  six(ref.error));
  else
    out.push_back(
        "check: method: the range is split where the function loses smoothness and the growth of "
        "the function is measured at each split");
  for (const std::string& line : trustLines(ref)) out.push_back(line);

  if (dialogue.refusal == IntegratorResult::domain) {
    if (!ref.value)
      out.push_back("check: the tool is right to refuse: " + ref.why);
    else
      out.push_back(
          "check: the tool refused, but the integral exists: its domain test rejected two or more "
          "sample points; it tests each term's innermost word against x itself");
    return out;
  }
  if (dialogue.refusal == IntegratorResult::limits) {
    out.push_back(
        "check: the tool refused limits of 2^30 and beyond, where adding its step 1e-07 no longer "
        "moves a sample point");
    if (!ref.value) out.push_back("check: and there is no value to find: " + ref.why);
    return out;
  }
  if (dialogue.ending != Ending::answered) return out;
  const double p = shown(dialogue.value);
  Budget budget(kIntegralUnits);  // the few evaluations that explain the tool's answer
  const Integrand f(text, area, budget);

  if (!ref.value) {
    out.push_back("check: the printed answer " + six(p) + " has no reference: " + ref.why);
    if (std::isfinite(p))
      out.push_back(
          "check: cause: no sample point fell where the function is infinite or undefined, so the "
          "fixed-step sum of finite values stayed finite though the integral has no value");
    else
      out.push_back("check: cause: a sample point met the singularity, and its value " + six(p) +
                    " took over the sum");
    return out;
  }
  const double v = *ref.value;
  const double hidden = printRounding(p);
  if (!ref.trusted() && std::fabs(p - v) <= ref.error)
    out.push_back("check: the printed answer " + six(p) + " lies within the reference's error");
  else if (p == v)
    out.push_back("check: the printed answer " + six(p) + " is the reference");
  else if (std::fabs(p - v) <= hidden)
    out.push_back("check: the printed answer " + six(p) + " agrees with the reference to the 6 digits shown");
  else
    out.push_back("check: the printed answer " + six(p) + " is " + offBy(p, v));

  if (!std::isfinite(p)) {
    // Which limit was sampled where the function is not finite (both limits are sample points).
    std::string where;
    for (double x : {ll, ul})
      if (!std::isfinite(f(x))) where = " at x = " + exact(x) + ", where the value is " + six(f(x));
    out.push_back("check: cause: a sample point lies on a pole or outside the domain" + where +
                  "; the tool lets one such point through, and its value took over the sum");
    return out;
  }
  // The leading error of the fixed step: the walk starts at ll and goes toward ul; it is a
  // left sum upward and a right sum downward (then negated), off by about h/2*(f(a) - f(b)).
  const double a = std::min(ll, ul), b = std::max(ll, ul);
  double stepError = ll == ul || b - a <= kStep ? 0 : kStep / 2 * (f(a) - f(b));
  if (ul < ll) stepError = area ? -stepError : stepError;
  const double sum = v + stepError;  // about what the tool summed, before its snap
  const bool snapped = p == std::round(p) && p != v && std::fabs(sum - p) < 0.01 && std::fabs(v - p) > hidden;
  if (snapped)
    out.push_back("check: cause: the integer snap: the sum, about " + six(sum) + ", lies within 0.01 of " +
                  six(p) + " and was printed as that integer");
  if (!snapped && std::isfinite(stepError) &&
      (std::fabs(stepError) > printRounding(v) || std::fabs(p - v) > hidden))
    out.push_back(
        "check: cause: the fixed step h = 1e-07: a left Riemann sum is off by about h/2*(f(a) - f(b)) = " +
        six(stepError) + ", a = " + six(a) + " and b = " + six(b));
  return out;
}

}  // namespace check
