#include "check/integral_check.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/differentiation/autodiff.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <acb_calc.h>
#include <arb_hypgeom.h>

#include "check/domain_facts.h"
#include "check/words.h"
#include "check/budget.h"
#include "check/word_forms.h"
#include "expression/reading.h"

namespace check {

namespace {


using Dual = boost::math::differentiation::autodiff_fvar<double, 1>;
constexpr double kPi = boost::math::constants::pi<double>();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Cells of the first look at the range; break points within a cell are found by a root finder.
constexpr int kCells = 512;
// At most this many break points are split at (a function that turns infinitely often, such
// as sin(^_1( near 0, has more); fewer when one evaluation costs much (see maxBreaks).
constexpr std::size_t kMaxBreaks = 400;
// Shares of the work limit: the search for break points stops when it has spent this part,
// and each break point found reserves the work its piece will need at least.
constexpr double kSearchShare = 0.3;
constexpr double kPieceShare = 0.4;
constexpr long kEvaluationsPerPiece = 10 + 61;  // its checks, then one rule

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

// The break values of word `row` (with digit `digit`), given to add(base, period, kink): a
// word's breaks follow from its domain rule (the points the domain checks reject, where
// the true function has its poles or ends), and the modulus has its kink. The same order
// for every number type, so that a site keeps its index.
template <class Add>
void wordBreaks(std::size_t row, int digit, Add add) {
  using words::Rule;
  switch (words::kWords[row].rule) {
    case Rule::Odd:  // tan(, sec(: poles at odd multiples of pi/2
      add(kPi / 2, kPi, false);
      break;
    case Rule::Even:  // csc(, cot(: poles at multiples of pi
      add(0.0, kPi, false);
      break;
    case Rule::Zero:  // ^_d( for d > 0: a pole at 0 (1/x^0 is 1 everywhere)
      if (digit > 0 || row != words::kNegativePower) add(0.0, 0.0, false);
      break;
    case Rule::NonPositive:  // log(, sr(: the domain ends at 0
    case Rule::Negative:
      add(0.0, 0.0, false);
      break;
    case Rule::BeyondOne:  // asin, acos: the domain ends at -1 and 1; atanh: poles there
    case Rule::FromOne:
      add(-1.0, 0.0, false);
      add(1.0, 0.0, false);
      break;
    case Rule::BelowOne:  // acosh: the domain ends at 1
      add(1.0, 0.0, false);
      break;
    case Rule::None:
      break;
  }
  if (row == words::kModulus) add(0.0, 0.0, true);
}

// Records the sites of one reading, or only the one with a given index.
struct Sites {
  std::vector<Site> all;
  std::size_t only = std::size_t(-1), seen = 0;
  void add(const Dual& a, double base, double period, bool kink) {
    if (only == std::size_t(-1) || seen++ == only)
      all.push_back({static_cast<double>(a), a.derivative(1), base, period, kink});
  }
  void word(std::size_t row, int digit, const Dual& a) {
    wordBreaks(row, digit, [&](double base, double period, bool kink) { add(a, base, period, kink); });
  }
  void divisor(const Dual& b) { add(b, 0, 0, false); }
  // A power that is not whole breaks where its base meets 0.
  void power(const Dual& a, const Dual&) { add(a, 0, 0, false); }
};

// The function (or its absolute value, for an area), every evaluation charged to the budget.
class Integrand {
 public:
  Integrand(const Function& f, bool area, Budget& budget)
      : reading_(f), area_(area), budget_(budget), cost_(reading_.cost()) {}
  Budget& budget() const { return budget_; }
  long cost() const { return cost_; }

  double operator()(double x) const {
    budget_.spend(cost_);
    const double v = reading_(x);
    return area_ ? std::fabs(v) : v;
  }
  // The value in balls (pointwise or analytic, as the scope says).
  Ball ball(const Ball& x) const {
    budget_.spend(cost_ * Budget::kBallFactor * std::max(1L, Ball::precision() / 128));
    const Ball v = reading_(x);
    return area_ ? fabs(v) : v;
  }
  // A bound of the integral over [a, b] from the values over the whole of it.
  Ball enclosure(const Ball& a, const Ball& b, long bits) const {
    const Ball::Precision precision(bits);
    const Ball::Pointwise pointwise(true);
    Ball x;
    arb_union(acb_realref(x.get()), acb_realref(a.get()), acb_realref(b.get()), bits);
    return ball(x) * (b - a);
  }
  // Site k in balls, with its value and slope, and its break values.
  std::optional<std::pair<Jet, Site>> siteJet(const Ball& x, std::size_t k) const {
    budget_.spend(cost_ * Budget::kBallFactor * 2 * std::max(1L, Ball::precision() / 128));
    std::optional<std::pair<Jet, Site>> out;
    std::size_t seen = 0;
    auto add = [&](const Jet& a, double base, double period, bool kink) {
      if (seen++ == k) out = std::pair{a, Site{0, 0, base, period, kink}};
    };
    struct Observer {
      decltype(add)& take;
      void word(std::size_t row, int digit, const Jet& a) {
        wordBreaks(row, digit, [&](double base, double period, bool kink) { take(a, base, period, kink); });
      }
      void divisor(const Jet& b) { take(b, 0, 0, false); }
      void power(const Jet& a, const Jet&) { take(a, 0, 0, false); }
    } observer{add};
    const Jet v = reading_(Jet::variable(x), observer);
    if (area_) add(v, 0, 0, true);
    return out;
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

  const Function& reading_;
  bool area_;
  Budget& budget_;
  long cost_;
};

// A point in [lo, hi] where g changes sign (glo and ghi differ in sign), to a few units in
// the last place, by Alefeld, Potra and Shi's method (TOMS 748); zero first where the bracket
// holds it, the commonest break point. Returns the end of the last bracket where g is nearer 0,
// NaN where the solver finds no sign change.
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
    return kNaN;  // no sign change after all: no point to give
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
    // The quotients round: one more multiple either way, kept only where it lies in [lo, hi].
    const double m0 = std::ceil((lo - s.base) / s.period) - 1, m1 = std::floor((hi - s.base) / s.period) + 1;
    for (double m = m0; m <= m1; ++m) {
      const double c = s.base + m * s.period;
      if (c < lo || c > hi) continue;
      if (out.size() >= limit) {
        more = true;
        break;
      }
      out.push_back(c);
    }
  }
  if (out.size() > limit) out.resize(limit), more = true;
  return out;
}

// ---- The break points: a first look at the range, the search within each cell, the merge ----

// The break points of the range [lo, hi]: where a site meets one of its break values, each
// told singular unless it is a kink only, with the index of the site that found it.
struct Breaks {
  std::vector<double> at;               // in order, lo and hi included
  std::vector<bool> kinkOnly;           // for each
  std::vector<std::size_t> site;        // for each: the site's index (kNoSite for the range's ends)
  bool incomplete = false;              // some were not looked for (too many, or the search's share spent)
  bool unlocatedMayBeSingular = false;  // and those may be poles or edges, not kinks only
};
constexpr std::size_t kNoSite = std::size_t(-1);

struct Found {
  double x;
  bool kink;
  std::size_t site;
  bool operator<(const Found& o) const { return x < o.x; }
};

// The search, with its share of the work limit and the most break points it may find.
struct Search {
  const Integrand& f;
  long start, limit;
  std::size_t most;
  std::vector<Found> found;
  bool spent() const { return start - f.budget().left() > limit; }
};

// The break points of site k within the cell [x0, x1], where the site is s0 and s1; false
// when the search must stop (its share spent, or more break points than it may take).
bool searchCell(Search& search, std::size_t k, double x0, double x1, const Site& s0, const Site& s1,
                double scale) {
  const Integrand& f = search.f;
  auto value = [&](double x) { return f.site(x, k).v; };
  // Where the site turns within the cell (its slope changes sign), the cell is looked at
  // as two monotone halves, so that a break value crossed twice, or touched, is found.
  double ts[3] = {x0, x1, x1}, vs[3] = {s0.v, s1.v, s1.v};
  int ends = 2;
  const double tolerance = 1e-12 * std::max(scale, 1.0);
  if (std::isfinite(s0.slope) && std::isfinite(s1.slope) && (s0.slope < 0) != (s1.slope < 0) && s0.slope != 0 &&
      s1.slope != 0) {
    if (search.spent()) return false;
    const double t = crossing([&](double x) { return f.site(x, k).slope; }, x0, x1, s0.slope, s1.slope);
    const double vt = value(t);
    if (std::isfinite(vt) && t > x0 && t < x1) {
      ts[1] = t, vs[1] = vt, ends = 3;
      bool more = false;
      if (!breakValues(s0, vt - tolerance, vt + tolerance, 1, more).empty())
        search.found.push_back({t, s0.kink, k});
    }
  }
  bool more = false;
  for (int e = 0; e + 1 < ends && !more; ++e) {
    const double xa = ts[e], xb = ts[e + 1], va = vs[e], vb = vs[e + 1];
    for (double c : breakValues(s0, va, vb, search.most - std::min(search.most, search.found.size()), more)) {
      if (search.spent()) return false;
      double x = xb;
      if (va == c)
        x = xa;
      else if (vb != c)
        x = crossing([&](double t) { return value(t) - c; }, xa, xb, va - c, vb - c);
      if (std::isnan(x)) continue;
      search.found.push_back({x, s0.kink, k});
    }
  }
  return !more;
}

// One break point where two sites meet the same point (a square root of a modulus, say),
// though their root finders stop a few units in the last place apart; the range's ends stay.
void merge(std::vector<Found> found, double lo, double hi, Breaks& out) {
  found.push_back({lo, true, kNoSite});
  found.push_back({hi, true, kNoSite});
  std::sort(found.begin(), found.end());
  const double near = 1e-12 * (hi - lo);
  for (const Found& p : found) {
    if (!out.at.empty() && p.x - out.at.back() <= near) {
      if (!p.kink && out.kinkOnly.back() && out.site.back() != kNoSite) out.site.back() = p.site;
      out.kinkOnly.back() = out.kinkOnly.back() && p.kink;
      if (p.x == hi) out.at.back() = hi;
    } else {
      out.at.push_back(p.x);
      out.kinkOnly.push_back(p.kink);
      out.site.push_back(p.site);
    }
  }
}

Breaks findBreaks(const Integrand& f, double lo, double hi) {
  const long start = f.budget().left();
  Search search{f, start, long(kSearchShare * double(start)),
                std::min<std::size_t>(kMaxBreaks,
                                      std::size_t(kPieceShare * double(start) / double(kEvaluationsPerPiece * f.cost()))),
                {}};
  // A first look at the range: the sites at the corners of the cells.
  std::vector<double> xs(kCells + 1);
  std::vector<std::vector<Site>> grid(kCells + 1);
  for (int i = 0; i <= kCells; ++i) {
    xs[i] = i == kCells ? hi : lo + (hi - lo) * i / kCells;
    grid[i] = f.sites(xs[i]);
  }
  Breaks out;
  for (std::size_t k = 0; k < grid[0].size() && !out.incomplete; ++k) {
    double scale = 0;
    for (int i = 0; i <= kCells; ++i)
      if (std::isfinite(grid[i][k].v)) scale = std::max(scale, std::fabs(grid[i][k].v));
    for (int i = 0; i < kCells && !out.incomplete; ++i) {
      const Site& s0 = grid[i][k];
      const Site& s1 = grid[i + 1][k];
      if (!std::isfinite(s0.v) || !std::isfinite(s1.v)) continue;
      if (!searchCell(search, k, xs[i], xs[i + 1], s0, s1, scale))
        out.incomplete = true, out.unlocatedMayBeSingular = !s0.kink;
    }
  }
  merge(std::move(search.found), lo, hi, out);
  return out;
}

// ---- The singularities: where the true break lies, and how the function grows there ----

// The break point in ball arithmetic: the double found, refined by Newton's method on the
// site's argument toward its break value until it holds to the working precision. Exact
// where the argument meets the break value exactly at the double.
Ball refineBreak(const Integrand& f, double b, std::size_t k) {
  Ball s(b);
  // Newton's method doubles the bits at each step: 53, 106, ... 6784. Where the argument only
  // touches its break value (x^2 at 0, a double root), each step halves the miss instead:
  // from then on the steps are doubled, as for a root of multiplicity 2.
  double previous = 0, multiplicity = 1;
  for (int i = 0; i < 12; ++i) {
    const std::optional<std::pair<Jet, Site>> site = f.siteJet(s, k);
    if (!site) break;
    const auto& [a, kind] = *site;
    Ball target(kind.base);
    if (kind.period != 0) {
      const double m = std::round((a.v.mid() - kind.base) / kind.period);
      target = Ball::pi() * Ball(kind.base == 0 ? m : m + 0.5);
    }
    const Ball miss = a.v - target;
    if (miss.exact() && miss.holdsZero()) break;  // on the break exactly
    Ball step = (miss / a.d).midpoint();
    if (!step.finite()) break;
    const double ratio = previous != 0 ? step.mid() / previous : 0;
    if (multiplicity == 1 && ratio > 0.4 && ratio < 0.6) multiplicity = 2;
    previous = step.mid();
    step = step * Ball(multiplicity);
    s = (s - step).midpoint();
    if (std::fabs(step.mid()) <= std::ldexp(std::max(std::fabs(b), 1e-300), -int(Ball::precision()) + 8)) break;
  }
  return s;
}

// How |f| grows toward a point s from one side, within the piece of width w:
// |f(s + d)| ~ C d^-p (ln 1/d)^q, fitted at d = w 2^-n for n = n0, 2 n0 and 4 n0 and
// confirmed at 8 n0 (each point exact in the balls, far closer than any double). Whether
// the integral exists is decided from n0 = 64, where the law's corrections (a power of d,
// or a constant beside a logarithm, 1/ln(1/d)^2) no longer move p by 1e-3.
struct Growth {
  bool decided = false;  // the fit holds (else the check cannot tell)
  bool atPoint = false;  // the function is finite at s itself (a range's end off the break)
  double p = 0, q = 0;
  double residual = 0;  // the fit's miss at the fourth point, relative to |f|
  int n0 = 64;          // the fit's nearest point is w 2^-(8 n0) from s
  // The law's corrections (a constant beside a logarithm, 1/ln(1/d)) move the fitted power
  // of the logarithm by about 3/ln(1/d): the margin shrinks as the fit comes nearer.
  double logMargin() const { return 0.05 * 64.0 / n0; }
  // Integrable: a power below 1, or 1 with a logarithm's power below -1.
  bool integrable() const { return p < 1 - 1e-3 || (p < 1 + 1e-3 && q < -1 - logMargin()); }
  // Too near the line between the two to tell at this distance; but a fit that lies on it
  // to 1e-6 (1/(x ln(1/x)), whose integral grows like ln ln) diverges.
  bool nearTheLine() const { return std::fabs(p - 1) < 1e-3 && std::fabs(q + 1) <= logMargin(); }
  bool onTheLine() const { return std::fabs(p - 1) < 1e-3 && std::fabs(q + 1) <= 1e-6; }
  bool bounded() const { return atPoint || p < -1e-3 || (p < 1e-3 && q < 0.05); }
  // The function follows no law there but stays bounded on every shell looked at (sin(1/x)
  // at 0): its largest size there, and the sliver next to the point is bounded by it.
  double boundedBy = 0;
};

// The working precision at which s + w 2^-n is exact beside s.
long bitsBeside(const Ball& s, double w, int n) {
  const double scale = std::max(std::fabs(s.mid()), w);
  return 128 + n + std::max(0, std::ilogb(scale) - std::ilogb(w));
}

// The function at distance w 2^-n from s on one side, in balls.
Ball beside(const Integrand& f, const Ball& s, double w, int direction, int n) {
  const Ball::Precision bits(bitsBeside(s, w, n));
  const Ball::Pointwise pointwise(true);
  return f.ball(s + Ball(direction * w).scaled(-n));
}

// The law logf = c + p u + q ln u through four points (u[i], logf[i]), u growing, or faster
// than any power of e^u either way.
Growth fitLaw(const double u[4], const double logf[4], int n0) {
  Growth g;
  g.n0 = n0;
  // Faster than any power (e^(1/d)): the slope of logf against u grows from point to point
  // without bound; slower (e^(-1/d)) the other way.
  double slope[3];
  for (int i = 0; i < 3; ++i) slope[i] = (logf[i + 1] - logf[i]) / (u[i + 1] - u[i]);
  for (double sign : {1.0, -1.0})
    if (sign * slope[0] > 1 && sign * slope[1] > 1.5 * sign * slope[0] && sign * slope[2] > 1.5 * sign * slope[1]) {
      g.decided = true;
      g.p = sign * std::numeric_limits<double>::infinity();
      return g;
    }
  // Through the first three, solved by elimination; confirmed at the fourth.
  const double l0 = std::log(u[0]), l1 = std::log(u[1]), l2 = std::log(u[2]);
  const double a1 = u[1] - u[0], b1 = l1 - l0, r1 = logf[1] - logf[0];
  const double a2 = u[2] - u[0], b2 = l2 - l0, r2 = logf[2] - logf[0];
  const double det = a1 * b2 - a2 * b1;
  g.p = (r1 * b2 - r2 * b1) / det;
  g.q = (a1 * r2 - a2 * r1) / det;
  const double c = logf[0] - g.p * u[0] - g.q * l0;
  g.residual = std::fabs(c + g.p * u[3] + g.q * std::log(u[3]) - logf[3]);
  g.decided = std::isfinite(g.residual) && g.residual <= 1e-3 * std::max(1.0, std::fabs(logf[3]));
  return g;
}

Growth growth(const Integrand& f, const Ball& s, double w, int direction, int n0) {
  double u[4], logf[4];
  for (int i = 0; i < 4; ++i) {
    const Ball v = beside(f, s, w, direction, n0 << i);
    if (!v.finite()) return Growth{};
    logf[i] = v.logMagnitude();
    u[i] = (n0 << i) * std::log(2.0) - std::log(w);  // ln 1/d
    if (std::isinf(logf[i])) {  // 0 there: bounded
      Growth g;
      g.decided = true, g.p = -1;
      return g;
    }
  }
  return fitLaw(u, logf, n0);
}

// The growth toward s, fitted nearer while it lies too near the line between convergent
// and divergent to tell (a logarithm's power of -1.02 beside 1/x).
Growth settledGrowth(const Integrand& f, const Ball& s, double w, int direction) {
  Growth g = growth(f, s, w, direction, 64);
  // A law the fit misses by a little (a constant beside a logarithm, atanh at 1): nearer, the
  // correction shrinks.
  // (At 1024 the points beside s need 8000 bits, which only a break at 0 makes cheap.)
  const bool atZero = s.exact() && s.holdsZero();
  for (int n0 = 256; n0 <= (atZero ? 1024 : 256) && !g.decided && g.residual > 0 && !f.budget().exhausted(); n0 *= 4)
    g = growth(f, s, w, direction, n0);
  for (int n0 = 256; n0 <= 4096 && g.decided && g.nearTheLine() && !f.budget().exhausted(); n0 *= 4) {
    const Growth nearer = growth(f, s, w, direction, n0);
    if (!nearer.decided) break;
    g = nearer;
  }
  return g;
}

// Where no law fits: the largest size of the function over the shells [s + w 2^-(k+1),
// s + w 2^-k] for k = 8, 9, ... 96, each enclosed in balls (0 where one is not finite).
double shellBound(const Integrand& f, const Ball& s, double w, int direction) {
  double most = 0;
  for (int k = 8; k <= 96; ++k) {
    const Ball::Precision bits(bitsBeside(s, w, k + 1));
    const Ball::Pointwise pointwise(true);
    const double a = direction * std::ldexp(w, -k - 1), b = direction * std::ldexp(w, -k);
    const Ball shell = s + Ball::between(std::min(a, b), std::max(a, b));
    const Ball v = f.ball(shell);
    if (!v.finite()) return 0;
    most = std::max(most, std::max(std::fabs(v.lower()), std::fabs(v.upper())));
  }
  return most;
}

// The integral of (d/x)^p (ln(1/x)/L)^q over x from 0 to d, where L = ln 1/d: d^p L^-q
// Gamma(q + 1, (1 - p) L) / (1 - p)^(q + 1), or d L / (-1 - q) where p is 1.
Ball lawIntegral(double p, double q, double L) {
  Ball out;
  if (p < 1 - 1e-3) {
    arb_t a, z;
    arb_init(a);
    arb_init(z);
    arb_set_d(a, q + 1);
    arb_set_d(z, (1 - p) * L);
    arb_hypgeom_gamma_upper(acb_realref(out.get()), a, z, 0, Ball::precision());
    arb_clear(a);
    arb_clear(z);
    return out * exp(Ball(-p * L - q * std::log(L) - (q + 1) * std::log(1 - p)));
  }
  return exp(Ball(-L)) * Ball(L / (-1 - q));
}

// v times the law's integral law(p, q), widened by what the fit's miss and a change of p and
// q by a few units in their last place would change.
template <class Law>
Ball fromLaw(const Ball& v, const Growth& g, Law law) {
  const Ball::Pointwise pointwise(true);  // the spreads' sizes hold 0
  const Ball central = law(g.p, g.q);
  const Ball t = v * central;
  Ball out = t.midpoint();
  Ball spread = fabs(t) * Ball(4 * g.residual + 1e-15);
  constexpr double kShift = 1e-14;
  for (double dp : {-kShift, kShift})
    for (double dq : {-kShift, kShift}) spread = spread + fabs(v * (law(g.p + dp, g.q + dq) - central));
  arb_add_error(acb_realref(out.get()), acb_realref(spread.get()));
  arb_add_error_mag(acb_realref(out.get()), arb_radref(acb_realref(t.get())));
  return out;
}

// The part of a piece within d = w 2^-n of an integrable singular end s, from the power law
// the fit found there: F = f(s +- d) times the law's integral. Its radius holds what the
// fit's miss and a change of p and q by a few units in their last place would change.
Ball tail(const Integrand& f, const Ball& s, double w, int direction, const Growth& g, int n) {
  const Ball v = beside(f, s, w, direction, n);
  const Ball::Precision bits(128);
  const double L = n * std::log(2.0) - std::log(w);
  return fromLaw(v, g, [&](double p, double q) { return lawIntegral(p, q, L); });
}

// ---- The quadrature: Arb's integrator on each piece, with proven error bounds ----

// The integrand of Arb's integrator: the function in balls, pointwise (order 0) or as an
// analytic function whose bound proves the rule's error (order 1); every evaluation charged.
int arbIntegrand(acb_ptr out, const acb_t t, void* param, slong order, slong prec) {
  const Integrand& f = *static_cast<const Integrand*>(param);
  const Ball::Precision bits(prec);
  const Ball::Pointwise pointwise(order == 0);
  Ball x;
  acb_set(x.get(), t);
  acb_set(out, f.ball(x).get());
  return 0;
}

struct Piece {
  Ball value;
  bool converged = true;
};

// Arb's integrator over [a, b], with an absolute goal from the size of the values: a relative
// 2^-64 of the width times the largest value at three inner points (an end may lie next to a
// singular point, where the value says nothing of the integral), in balls, so that it holds
// beyond the double's range.
template <class Value>
Piece quadrature(acb_calc_func_t func, void* param, Value value, const Ball& a, const Ball& b, long bits,
                 long evaluations) {
  Piece out;
  const Ball::Precision precision(bits);
  acb_calc_integrate_opt_t options;
  acb_calc_integrate_opt_init(options);
  options->eval_limit = evaluations;
  Ball largest(0.0);
  for (int i = 1; i <= 3; ++i) {
    const Ball::Pointwise pointwise(true);
    const Ball x = a + (b - a) * Ball(i / 4.0);
    const Ball v = value(x.midpoint());
    if (v.finite()) largest = hull(largest, fabs(v));
  }
  const Ball goal = ((b - a) * largest).scaled(-64);
  mag_t tolerance;
  mag_init(tolerance);
  arb_get_mag(tolerance, goal.real());
  if (mag_is_zero(tolerance) || !mag_is_finite(tolerance)) mag_set_ui_2exp_si(tolerance, 1, -1000);
  const int status = acb_calc_integrate(out.value.get(), func, param, a.get(), b.get(), 64, tolerance, options, bits);
  mag_clear(tolerance);
  out.converged = status == ARB_CALC_SUCCESS;
  return out;
}

// The work left for one of `parts` pieces still to come, this one included, in evaluations:
// an even share, but at least 256 while half the work is left (the first piece of a split
// toward a singular end is the widest, and the parts nearest the end need few nodes).
long share(const Integrand& f, std::size_t parts) {
  const long left = f.budget().left() / (f.cost() * Budget::kBallFactor);
  return std::max(left / long(parts), std::min(left / 2, 256L));
}

// The integral from a to b (balls), with a share of the work left in the budget.
Piece integratePiece(const Integrand& f, const Ball& a, const Ball& b, long bits, std::size_t parts) {
  const long evaluations = share(f, parts);
  if (evaluations < 16) return {f.enclosure(a, b, bits), false};
  return quadrature(&arbIntegrand, const_cast<Integrand*>(&f), [&](const Ball& x) { return f.ball(x); }, a, b, bits,
                    evaluations);
}

// ---- The reference: the breaks, each one settled, then the quadrature ----

// Why the function has no integral on some piece (undefined or infinite inside it), or "".
struct Undefined {
  std::string why;  // "" where the function has a value on every piece
  bool proven = true;
};
Undefined undefinedPiece(const Function& text, const Integrand& f, const Breaks& breaks) {
  for (std::size_t j = 0; j + 1 < breaks.at.size(); ++j) {
    const double a = breaks.at[j], b = breaks.at[j + 1];
    for (double x : {a + (b - a) / 4, a + (b - a) / 2, b - (b - a) / 4}) {
      const double v = f(x);
      if (std::isfinite(v)) continue;
      // The doubles may overflow where the function is finite (e^750): the balls tell; and
      // only what the balls prove (an argument outside its word's domain, or on a pole)
      // says there is no value.
      const Ball::Precision bits(256);
      const Ball::Pointwise pointwise(true);
      if (f.ball(Ball(x)).finite()) continue;
      const DomainFacts facts = factsAt(text, Ball(x));
      if (facts.outside() || nanEverywhere(text))
        return {"the function is undefined between " + exact(a) + " and " + exact(b) + " (at x = " + exact(x) +
                    (facts.outside() ? ": " + facts.outsideWhy : std::string(" its value is nan")) + ")",
                true};
      if (facts.pole()) return {"the function is infinite at x = " + exact(x) + " (" + facts.poleWhy + ")", true};
      return {"the balls cannot enclose the function's value at x = " + exact(x), false};
    }
  }
  return {};
}

// Each break point where the function may be unbounded: where it truly lies, and how the
// function grows toward it from either side.
struct Settled {
  std::vector<Ball> point;
  std::vector<Growth> fromLeft, fromRight;  // toward the point
  std::string why;                          // when the integral has no value, or it cannot be told
  bool undecided = false;
  // For each end of the range: a singular point just beyond it (a pole of tan( past the
  // double nearest pi/2, 0 for 1/x from 1e-300), where the quadrature needs the substitution.
  std::optional<Ball> beyondLow, beyondHigh;
};

// A break of a site just beyond the end xe of the range (side +1: the range lies above xe),
// nearer than its width w times 2^-20: where the site's argument, followed by Newton's method
// from xe, meets its nearest break value.
std::optional<Ball> breakBeyond(const Integrand& f, double xe, double w, int side) {
  const std::vector<Site> sites = f.sites(xe);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    const Site& st = sites[k];
    if (st.kink || !std::isfinite(st.v) || !std::isfinite(st.slope) || st.slope == 0) continue;
    const double c = st.period == 0 ? st.base : st.base + std::round((st.v - st.base) / st.period) * st.period;
    const double d = (st.v - c) / st.slope;  // the break lies near xe - d
    if (!(side * d > 0) || std::fabs(d) > std::ldexp(w, -20)) continue;
    const Ball::Precision bits(512 + 256 + std::max(0, std::ilogb(std::fabs(xe) + 1e-300)));
    const Ball b = refineBreak(f, xe - d, k);
    if (side > 0 ? b.below(xe) : b.above(xe)) return b;
  }
  return std::nullopt;
}

std::string divergence(double x, const Growth& g) {
  const std::string d = x == 0 ? std::string("x") : "x - " + six(x);
  if (std::isinf(g.p))
    return "the integral diverges at x = " + exact(x) + ", where the function grows faster than any power of 1/|" +
           d + "|";
  return "the integral diverges at x = " + exact(x) + ", where the function grows like 1/|" + d + "|" +
         (std::round(g.p * 1000) != 1000 ? "^" + six(std::round(g.p * 1000) / 1000) : std::string()) +
         (std::fabs(g.q) > 0.05 ? " times |ln|" + d + "||^" + six(std::round(g.q * 1000) / 1000) : std::string());
}

Settled settle(const Integrand& f, const Breaks& breaks) {
  const std::size_t n = breaks.at.size();
  Settled out{std::vector<Ball>(n), std::vector<Growth>(n), std::vector<Growth>(n), "", false, std::nullopt,
              std::nullopt};
  for (std::size_t j = 0; j < n; ++j) {
    const double x = breaks.at[j];
    out.point[j] = Ball(x);
    if (f.budget().exhausted()) {
      out.undecided = true;
      out.why = "the work limit was reached before the check could tell how the function grows at each of its " +
                std::to_string(n - 2) + " break points";
      return out;
    }
    if (breaks.kinkOnly[j]) {
      out.fromLeft[j].atPoint = out.fromRight[j].atPoint = true;
      continue;
    }
    if (breaks.site[j] != kNoSite) {
      const Ball::Precision bits(512 + 256 + std::max(0, std::ilogb(std::fabs(x) + 1e-300)));
      out.point[j] = refineBreak(f, x, breaks.site[j]);
      // A break found at an end of the range but truly beyond it (a pole of tan( just past
      // the double nearest pi/2): the end is a point like any other, however near the pole.
      if ((j == 0 && out.point[j].below(x)) || (j + 1 == n && out.point[j].above(x))) {
        (j == 0 ? out.beyondLow : out.beyondHigh) = out.point[j];
        out.point[j] = Ball(x);
        out.fromLeft[j].atPoint = out.fromRight[j].atPoint = true;
        continue;
      }
    }
    for (int side : {-1, 1}) {
      if ((side < 0 && j == 0) || (side > 0 && j + 1 == n)) continue;
      const double w = side < 0 ? x - breaks.at[j - 1] : breaks.at[j + 1] - x;
      Growth& g = side < 0 ? out.fromLeft[j] : out.fromRight[j];
      g = settledGrowth(f, out.point[j], w, side);
      if (!g.decided) {
        g.boundedBy = shellBound(f, out.point[j], w, side);
        if (g.boundedBy > 0) continue;
        out.undecided = true;
        out.why = "the check cannot tell whether the integral converges at x = " + exact(x) +
                  ": the growth of the function toward it follows no power law it can tell";
        return out;
      }
      if (g.nearTheLine() && !g.onTheLine()) {
        out.undecided = true;
        out.why = "the check cannot tell whether the integral converges at x = " + exact(x) +
                  ": the function grows like 1/|x - x0| times a power of its logarithm too near -1 to tell";
        return out;
      }
      if (!g.integrable()) {
        out.why = divergence(x, g);
        return out;
      }
    }
  }
  // The range's ends where the function is finite and breaks nowhere near are taken as they
  // are, however near a pole; an end on a break (x^x at 0, finite but not smooth there) keeps
  // the law of its growth.
  for (std::size_t j : {std::size_t(0), n - 1}) {
    const Ball::Pointwise pointwise(true);
    if (breaks.site[j] == kNoSite && f.ball(Ball(breaks.at[j])).finite())
      out.fromLeft[j].atPoint = out.fromRight[j].atPoint = true;
  }
  if (n >= 2 && out.fromRight[0].atPoint) out.beyondLow = breakBeyond(f, breaks.at[0], breaks.at[1] - breaks.at[0], 1);
  if (n >= 2 && out.fromLeft[n - 1].atPoint)
    out.beyondHigh = breakBeyond(f, breaks.at[n - 1], breaks.at[n - 1] - breaks.at[n - 2], -1);
  return out;
}

// The tail next to an unbounded end s of a piece of width w: at the nearest cut at which
// the law holds and its tail is known to 2^-44 of the piece's scale (the farther the cut,
// the more the integrator must bisect toward the end). Gives the cut.
Ball tailNext(const Integrand& f, const Ball& s, double w, int side, const Growth& settled, double scale,
              int& cut) {
  cut = 0;
  Ball best;
  for (int n0 = 8; n0 <= 64; n0 *= 2) {
    const Growth law = growth(f, s, w, side, n0);
    if (!law.decided || !law.integrable() || law.residual > 1e-14 * n0) continue;
    const Ball t = tail(f, s, w, side, law, n0);
    if (!t.finite()) continue;
    if (!cut || t.radius() < best.radius()) cut = n0, best = t;
    if (t.radius() <= 0x1p-44 * std::max(scale, std::fabs(t.mid()))) break;
  }
  if (!cut) cut = 64, best = tail(f, s, w, side, settled, cut);
  return best;
}

// The integral of e^((p - 1) u) u^q over u from L to U, by the quadrature (an analytic
// integrand for u > 0; the law's own, no evaluation of the function).
struct LawExponents {
  double p, q;
};
int arbLaw(acb_ptr out, const acb_t u, void* param, slong order, slong prec) {
  const LawExponents& e = *static_cast<const LawExponents*>(param);
  if (order == 1 && !arb_is_positive(acb_realref(u))) {
    acb_indeterminate(out);
    return 0;
  }
  acb_t l;
  acb_init(l);
  acb_log(l, u, prec);
  acb_mul_arb(l, l, Ball(e.q).real(), prec);
  acb_t a;
  acb_init(a);
  acb_mul_arb(a, u, Ball(e.p - 1).real(), prec);
  acb_add(l, l, a, prec);
  acb_exp(out, l, prec);
  acb_clear(a);
  acb_clear(l);
  return 0;
}
Ball lawBetween(double p, double q, double L, double U) {
  LawExponents e{p, q};
  Ball out;
  acb_calc_integrate_opt_t options;
  acb_calc_integrate_opt_init(options);
  mag_t tolerance;
  mag_init(tolerance);
  mag_set_ui_2exp_si(tolerance, 1, -80);
  acb_calc_integrate(out.get(), &arbLaw, &e, Ball(L).get(), Ball(U).get(), 64, tolerance, options, 128);
  mag_clear(tolerance);
  return out;
}

// The part of a piece from its end e, at a distance D from a singular point s just beyond
// the range, to s +- w 2^-n, from the power law fitted at w 2^-n to w 2^-8n and confirmed at
// e itself: f(s +- d) d^p L^-q times the integral of e^((p - 1) u) u^q from L = ln 1/d to
// ln 1/D, where d = w 2^-n. The nearest n at which the law holds; its radius as in tail().
// Not finite where no law holds down to e.
Ball nearBeyond(const Integrand& f, const Ball& s, const Ball& e, double w, int side, int& cut) {
  cut = 0;
  Ball best;
  const double D = std::fabs((e - s).mid());
  const double U = -std::log(D);
  const Ball::Pointwise pointwise(true);
  Ball atEnd;
  {
    const Ball::Precision bits(bitsBeside(s, w, 8 * 64));
    atEnd = f.ball(e);
  }
  for (int n0 = 8; n0 <= 64; n0 *= 2) {
    if (std::ldexp(w, -8 * n0) < 4 * D) break;  // the fit must lie farther out than e
    const Growth g = growth(f, s, w, side, n0);
    if (!g.decided || std::isinf(g.p) || g.residual > 1e-14 * n0) continue;
    const Ball v = beside(f, s, w, side, n0);
    const double L = n0 * std::log(2.0) - std::log(w);
    // The law at e: ln|f(e)| = ln|f(s +- d)| + p ln(d/D) + q ln(U/L).
    const double predicted = v.logMagnitude() + g.p * (U - L) + g.q * std::log(U / L);
    if (!atEnd.finite() || std::fabs(predicted - atEnd.logMagnitude()) > 1e-9 * std::max(1.0, std::fabs(predicted)))
      continue;
    const Ball::Precision bits(128);
    const Ball out = fromLaw(v, g, [&](double p, double q) {
      return exp(Ball(-p * L - q * std::log(L))) * lawBetween(p, q, L, U);
    });
    if (!out.finite()) continue;
    if (!cut || out.radius() < best.radius()) cut = n0, best = out;
  }
  if (!cut) acb_indeterminate(best.get());
  return best;
}

struct Quadrature {
  Ball total;
  bool converged = true, tails = false, bounded = false;
};

// The quadrature, piece by piece, leaving out a tail next to each unbounded end, taken from
// the power law there.
Quadrature integrateAll(const Integrand& f, const Breaks& breaks, const Settled& settled) {
  Quadrature q{Ball(0.0)};
  for (std::size_t j = 0; j + 1 < breaks.at.size(); ++j) {
    const double w = breaks.at[j + 1] - breaks.at[j];
    long bits = 128;
    // The piece's points: its ends, or the cuts beside a singular end, and between a cut and
    // the middle the points s +- w 2^-k, so that each part lies as far from the singular
    // point as it is wide, where the quadrature needs few nodes.
    std::vector<Ball> left{settled.point[j]}, right{settled.point[j + 1]};
    for (auto [end, side] : {std::pair{j, 1}, std::pair{j + 1, -1}}) {
      const Growth& g = side > 0 ? settled.fromRight[end] : settled.fromLeft[end];
      if (g.atPoint) continue;
      int cut = 0;
      if (g.boundedBy > 0) {
        // No law, but bounded: the sliver within w 2^-10 of the point, by its bound.
        cut = 10;
        const double d = std::ldexp(w, -cut);
        q.total = q.total + Ball::between(-g.boundedBy * d, g.boundedBy * d);
        q.bounded = true;
      } else {
        q.total =
            q.total + tailNext(f, settled.point[end], w, side, g, w * std::fabs(f(breaks.at[j] + w / 2)), cut);
        q.tails = true;
      }
      bits = std::max(bits, bitsBeside(settled.point[end], w, cut));
      const Ball::Precision precision(bits);
      std::vector<Ball>& points = side > 0 ? left : right;
      points.clear();
      for (int k = cut; k >= 2; --k) points.push_back(settled.point[end] + Ball(side * w).scaled(-k));
    }
    // Next to a singular point s just beyond an end of the range: within w 2^-64 of it (1/x
    // from 1e-300), the part nearest s from the law of the growth toward s, and the rest cut
    // as beside a singular end; farther, the quadrature copes by itself.
    for (auto [beyond, end, side] : {std::tuple{j == 0 ? settled.beyondLow : std::nullopt, j, 1},
                                     std::tuple{j + 2 == breaks.at.size() ? settled.beyondHigh : std::nullopt, j + 1, -1}}) {
      if (!beyond) continue;
      const Ball& e = settled.point[end];
      if (std::fabs((e - *beyond).mid()) >= std::ldexp(w, -64)) continue;
      int cut = 0;
      const Ball near = nearBeyond(f, *beyond, e, w, side, cut);
      if (!near.finite()) continue;
      q.total = q.total + near;
      q.tails = true;
      bits = std::max(bits, bitsBeside(*beyond, w, cut));
      const Ball::Precision precision(bits);
      std::vector<Ball>& points = side > 0 ? left : right;
      points.clear();
      for (int k = cut; k >= 2; --k) points.push_back(*beyond + Ball(side * w).scaled(-k));
    }
    std::vector<Ball> points = left;
    points.insert(points.end(), right.rbegin(), right.rend());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Piece piece = integratePiece(f, points[i], points[i + 1], bits, points.size() - 1 - i);
      q.converged = q.converged && piece.converged;
      q.total = q.total + piece.value;
    }
  }
  return q;
}

}  // namespace

namespace {

// ---- Infinite limits ----

// How |f| falls off toward infinity on one side: |f(x)| ~ C |x|^-p (ln |x|)^q, fitted at
// x = X 2^n for n = 8, 16, 32 and confirmed at 64, each point exact in the balls; p is
// infinite where it falls faster than any power (e^-x), minus infinite where it grows so.
Growth fallOff(const Integrand& f, double X, int direction) {
  double u[4], logf[4];
  for (int i = 0; i < 4; ++i) {
    const int n = 8 << i;
    const Ball::Precision bits(128 + n);
    const Ball::Pointwise pointwise(true);
    const Ball v = f.ball(Ball(direction * X).scaled(n));
    if (!v.finite()) return Growth{};
    logf[i] = v.logMagnitude();
    u[i] = n * std::log(2.0) + std::log(X);  // ln |x|
    if (std::isinf(logf[i])) {  // 0 there
      Growth g;
      g.decided = true, g.p = std::numeric_limits<double>::infinity();
      return g;
    }
  }
  Growth g = fitLaw(u, logf, 8);
  g.p = -g.p;  // the fit's growth in ln |x| is minus its fall
  return g;
}

// The integral over the ray beyond x_c = direction X 2^n, from the law: f(x_c) |x_c|^p L^-q
// Gamma(q + 1, (p - 1) L) / (p - 1)^(q + 1) with L = ln |x_c|, or f(x_c) |x_c| L / (-1 - q)
// where p is 1; where it falls faster than any power, within 2 |f(x_c) x_c| of 0. Its
// radius holds what the fit's miss and a change of p and q in their last places would change.
Ball rayTail(const Integrand& f, double X, int direction, const Growth& g, int n) {
  const Ball::Precision bits(128 + n);
  const Ball::Pointwise pointwise(true);
  const Ball at = Ball(direction * X).scaled(n);
  const Ball v = f.ball(at);
  const double L = n * std::log(2.0) + std::log(X);
  if (std::isinf(g.p)) {
    const Ball size = fabs(v * at) * Ball(2.0);
    return Ball::between(-size.upper(), size.upper());
  }
  auto law = [&](double p, double q) {
    if (std::fabs(p - 1) < 1e-3) return exp(Ball(L)) * Ball(L / (-1 - q));
    arb_t a, z;
    arb_init(a);
    arb_init(z);
    arb_set_d(a, q + 1);
    arb_set_d(z, (p - 1) * L);
    Ball gamma;
    arb_hypgeom_gamma_upper(acb_realref(gamma.get()), a, z, 0, Ball::precision());
    arb_clear(a);
    arb_clear(z);
    return gamma * exp(Ball(p * L - q * std::log(L) - (q + 1) * std::log(p - 1)));
  };
  return fromLaw(v, g, law);
}

IntegralReference towardInfinity(const Function& text, double ll, double ul, bool area) {
  IntegralReference r;
  const double lo = std::min(ll, ul), hi = std::max(ll, ul);
  Budget budget(kIntegralUnits / 4);
  const Integrand f(text, area, budget);
  double X = 1;
  for (double e : {lo, hi})
    if (std::isfinite(e)) X = std::max(X, std::fabs(e));
  X *= 64;
  const std::string method = "the fall of the function toward infinity fitted in ball arithmetic";
  Ball total(0.0);
  double cut[2] = {lo, hi};
  for (int side : {-1, 1}) {
    if (std::isfinite(side < 0 ? lo : hi)) continue;
    const std::string toward = side < 0 ? "-inf" : "+inf";
    const Growth g = fallOff(f, X, side);
    if (!g.decided) {
      r.ref = Reference::unknown("the check cannot tell how the function falls off toward " + toward +
                                     " (it follows no power law it can tell: it may oscillate)",
                                 method);
      return r;
    }
    const bool converges = g.p > 1 + 1e-3 || (std::fabs(g.p - 1) < 1e-3 && g.q < -1 - g.logMargin());
    if (!converges) {
      if (std::fabs(g.p - 1) < 1e-3 && std::fabs(g.q + 1) <= g.logMargin() && !g.onTheLine()) {
        r.ref = Reference::unknown("the check cannot tell whether the integral converges toward " + toward, method);
        return r;
      }
      const std::string how = g.p <= 1e-3 ? "does not fall off"
                              : std::fabs(g.p - 1) < 1e-3
                                  ? "falls off only like 1/|x|"
                                  : "falls off only like 1/|x|^" + six(std::round(g.p * 1000) / 1000);
      std::string why = "the integral diverges toward " + toward;
      why += ", where the function " + how;
      r.ref = Reference::noValue(why, method);
      return r;
    }
    // The cut: X 2^8, or for a fall faster than any power the nearest of X 2^8 ... X 2^64
    // beyond which its bound is negligible.
    int n = 8;
    if (std::isinf(g.p))
      for (; n < 64; n *= 2) {
        const Ball::Precision bits(128 + n);
        const Ball::Pointwise pointwise(true);
        const Ball at = Ball(side * X).scaled(n);
        if (fabs(f.ball(at) * at).upper() <= 1e-40) break;
      }
    total = total + rayTail(f, X, side, g, n);
    cut[side < 0 ? 0 : 1] = side * std::ldexp(X, n);
  }
  IntegralReference finite = integralReference(text, cut[0], cut[1], area);
  if (!finite.ref.hasValue()) return finite;
  r = finite;
  total = total + finite.ref.enclosure;
  if (!area && ul < ll) total = -total;
  r.ref = Reference::of(total, finite.ref.method + ", and a tail toward infinity from the order of the function's fall");
  r.ref.why = finite.ref.why;
  return r;
}

}  // namespace

IntegralReference integralReference(const Function& text, double ll, double ul, bool area) {
  IntegralReference r;
  if (ll == ul) {
    r.ref = Reference::of(Ball(0.0), "none needed: the limits are equal");
    return r;
  }
  if (std::isnan(ll) || std::isnan(ul)) {
    r.ref = Reference::unknown("a limit is not a number");
    return r;
  }
  if (std::isinf(ll) || std::isinf(ul)) return towardInfinity(text, ll, ul, area);
  Budget budget(kIntegralUnits);
  const Integrand f(text, area, budget);
  const Breaks breaks = findBreaks(f, std::min(ll, ul), std::max(ll, ul));
  r.pieces = int(breaks.at.size()) - 1;
  r.searchIncomplete = breaks.incomplete;
  r.unlocatedMayBeSingular = breaks.unlocatedMayBeSingular;
  const std::string method =
      "the range split where the function loses smoothness, the order of its growth toward each split fitted "
      "in ball arithmetic";
  const Undefined undefined = undefinedPiece(text, f, breaks);
  if (!undefined.why.empty()) {
    r.ref = undefined.proven ? Reference::noValue(undefined.why, method) : Reference::unknown(undefined.why, method);
    return r;
  }
  const Settled settled = settle(f, breaks);
  if (!settled.why.empty()) {
    r.ref = settled.undecided ? Reference::unknown(settled.why, method) : Reference::noValue(settled.why, method);
    if (!settled.undecided && r.searchIncomplete)
      r.ref.why += " (the function breaks at more points than the check could look at within its work limit; "
                   "one of those it looked at settles it)";
    return r;
  }
  Quadrature q = integrateAll(f, breaks, settled);
  if (!q.total.finite()) {
    r.ref = Reference::unknown("the quadrature could not bound the function on every piece", method);
    return r;
  }
  if (!area && ul < ll) q.total = -q.total;
  r.exhausted = !q.converged;
  std::string how = "Gauss-Legendre quadrature with proven error bounds in ball arithmetic";
  if (q.tails) how += ", a tail next to each integrable singular end bounded from the singularity's order";
  if (q.bounded) how += ", a last sliver next to a point where the function oscillates bounded by its largest value";
  how += ", over " + std::to_string(r.pieces) + " piece(s)";
  r.ref = Reference::of(q.total, how);
  if (r.exhausted) r.ref.why = "the work limit was reached before the quadrature converged";
  if (r.searchIncomplete)
    r.ref.why = std::string(r.ref.why.empty() ? "" : r.ref.why + "; ") +
                "the function turns or breaks at more points than the check could locate within its work limit, "
                "and the reference rests on the " + std::to_string(r.pieces - 1) + " it located" +
                (r.unlocatedMayBeSingular ? "; if one of the others is a pole, the integral has no value" : "");
  return r;
}

namespace {

constexpr double kStep = 1e-07;  // the integrator's step

// The tool's walk: sample points made by repeated addition of the step from ll toward ul,
// while they do not pass ul. Within a binade the rounded step is the same at every point, so
// the walk is followed a binade at a time: its count of points and its last point, exactly.
struct Walk {
  double count = 0;  // points
  double last = 0;   // the last point
  double step = 0;   // the mean step the doubles took
};
Walk walkOf(double ll, double ul) {
  const double dir = ul >= ll ? 1 : -1;
  double x = ll, count = 1;
  for (int guard = 0; guard < 100000; ++guard) {
    const double next = x + dir * kStep;
    if (dir > 0 ? next > ul : next < ul) break;
    if (next == x) break;  // the step no longer moves the point: the walk ends
    const double s = next - x;
    // The binade edge in the direction of motion, beyond which the rounding changes.
    const double magnitude = std::ldexp(1.0, std::ilogb(x == 0 ? kStep : x));
    const double edge = (x > 0) == (dir > 0) ? dir * 2 * magnitude : -dir * magnitude;
    const double limit = dir > 0 ? std::min(ul, x == 0 ? ul : edge) : std::max(ul, x == 0 ? ul : edge);
    const double k = std::floor((limit - x) / s);
    if (x != 0 && k >= 3) {
      x += (k - 2) * s;
      count += k - 2;
    } else {
      x = next;
      count += 1;
    }
  }
  return {count, x, count > 1 ? std::fabs(x - ll) / (count - 1) : kStep};
}

// The errors the tool's sum predicts: h * (f(x0) + ... + f(x_last)) over the walk's points is
// about (h/h') * (the integral from ll to last + h' + h'/2 * (f(ll) - f(last + h'))) for the
// step h' the doubles took: a left sum of the walked range, scaled by h/h'; then the snap.
void predict(const Function& text, IntegralModel& m) {
  const IntegratorResult& d = m.dialogue;
  const double ll = d.lower, ul = d.upper;
  const bool area = d.choice == 1;
  const double p = shown(d.value);
  const Reference& ref = m.reference.ref;
  const double v = ref.nearest();
  Budget budget(kIntegralUnits);  // the few evaluations that explain the tool's answer
  const Integrand f(text, area, budget);
  if (!std::isfinite(p)) {
    // Which limit was sampled where the function is not finite (both limits are sample points).
    std::string where;
    for (double x : {ll, ul})
      if (!std::isfinite(f(x))) where = " at x = " + exact(x) + ", where the value is " + six(f(x));
    m.reason = "a sample point lies on a pole or outside the domain" + where +
               "; the tool lets one such point through, and its value took over the sum";
    return;
  }
  const Walk walk = walkOf(ll, ul);
  const double dir = ul >= ll ? 1 : -1;
  const double fl = f(ll), fu = f(ul);
  const double beyond = walk.last + dir * walk.step - ul;  // where the walked range ends past ul
  const double scale = kStep / walk.step;
  const double signedV = !area && ul < ll ? -v : v;  // the integral from ll toward ul, as walked
  const double ends = dir * (fu * beyond) + walk.step / 2 * (fl - fu);
  const double predicted = dir * scale * (dir * signedV + ends);
  const double fromEnds = dir * scale * ends, fromSteps = dir * (scale - 1) * dir * signedV;
  const double sum = !area && ul < ll ? -predicted : predicted;  // about what the tool printed, before its snap
  const std::string figures = "the sum predicted from the walk is " + six(sum) + ", off by " + six(sum - v);
  if (p != sum && p == std::round(p) && std::fabs(sum - p) < 0.01)
    m.predictions.push_back({"the integer snap", p - v,
                             "the sum, about " + six(sum) + ", lies within 0.01 of " + six(p) +
                                 " and was printed as that integer"});
  if (std::fabs(fromSteps) > std::fabs(fromEnds))
    m.predictions.push_back({"steps rounded at large limits", sum - v,
                             exact(ll) + (dir > 0 ? " + " : " - ") + "1e-07 rounds to a step of " + six(walk.step) +
                                 ", so the sum counts each step as h = 1e-07 and is scaled by h/h' = " + six(scale) +
                                 "; " + figures});
  // The walk samples the upper limit when its last point lies on it but for the drift of
  // the repeated additions.
  const bool sampled = std::fabs(walk.last - ul) <= 1e-3 * kStep;
  const std::string endFigure =
      sampled ? "the walk samples the upper limit (its last point is " + exact(walk.last) +
                    "), so its sum is off by about h/2*(f(a) + f(b)) = " + six(kStep / 2 * (fl + fu))
              : "its last sample point is " + exact(walk.last) +
                    ", so its sum is off by about h/2*(f(a) - f(b)) + h*f(b)*(last + h - b)/h = " + six(fromEnds);
  m.predictions.push_back({"the fixed step h = 1e-07", sum - v, endFigure + "; " + figures});
  m.cause = firstAccounting(m.predictions, gapOf(p, ref));
  if (!m.cause) m.reason = "not identified: " + figures + ", and the printed answer by " + six(p - v);
}

}  // namespace

IntegralModel integralModel(const IntegratorResult& dialogue) {
  IntegralModel m;
  m.dialogue = dialogue;
  const Function text = readAgain(dialogue.function, dialogue.syntax);
  const bool area = dialogue.choice == 1;
  m.reference = integralReference(text, dialogue.lower, dialogue.upper, area);
  const Reference& ref = m.reference.ref;
  if (ref.kind == Reference::Kind::unknown) return m;
  if (dialogue.refusal == IntegratorResult::domain) {
    m.wrong = ref.hasValue();
    return m;
  }
  if (dialogue.refusal == IntegratorResult::limits || dialogue.ending != Ending::answered) return m;
  const double p = shown(dialogue.value);
  if (!ref.hasValue()) {
    // A printed nan or inf gives no number either: the verdict is the same.
    m.wrong = std::isfinite(p);
    m.reason = std::isfinite(p) ? "no sample point fell where the function is infinite or undefined, so the "
                                  "fixed-step sum of finite values stayed finite though the integral has no value"
                                : "a sample point met the singularity, and its value " + six(p) + " took over the sum";
    return m;
  }
  const Standing st = standing(p, ref);
  m.wrong = provenWrong(st);
  if (st == Standing::reference || st == Standing::inside || st == Standing::sixDigits || st == Standing::unsure)
    return m;
  predict(text, m);
  return m;
}

Lines integralLines(const IntegralModel& m) {
  const IntegratorResult& d = m.dialogue;
  const Reference& ref = m.reference.ref;
  Lines out;
  if (!openingLines(ref, out)) return out;
  const std::string cause = causeWords(m.cause, m.reason);
  if (d.refusal == IntegratorResult::domain) {
    if (!ref.hasValue()) {
      out.push_back("check: the tool is right to refuse");
    } else {
      const Function text = readAgain(d.function, d.syntax);
      out.push_back(
          std::string("check: the tool refused, but the integral exists: its domain test rejected two or "
                      "more sample points") +
          (text.syntax() == Syntax::words ? "; it tests each term's innermost word against x itself" : ""));
    }
    return out;
  }
  if (d.refusal == IntegratorResult::limits) {
    out.push_back(
        "check: the tool refused limits of 2^30 and beyond, where adding its step 1e-07 no longer "
        "moves a sample point");
    return out;
  }
  if (d.ending != Ending::answered) return out;
  const double p = shown(d.value);
  if (!ref.hasValue()) {
    out.push_back("check: the printed answer " + six(p) + " has no reference");
  } else {
    out.push_back(standingLine("the printed answer " + six(p), p, ref));
  }
  if (!cause.empty()) out.push_back("check: cause: " + cause);
  return out;
}

Alarm integralAlarm(const IntegralModel& m) {
  if (!m.wrong) return std::nullopt;
  const IntegratorResult& d = m.dialogue;
  const Reference& ref = m.reference.ref;
  const std::string what = d.choice == 1 ? "the area" : "the integral";
  const std::string range = " from " + six(d.lower) + " to " + six(d.upper);
  const std::string said = d.refusal == IntegratorResult::domain ? "\"Please check the domain!\"" : six(shown(d.value));
  if (!ref.hasValue()) return "there is no " + what.substr(4) + range + ", not " + said;
  return what + range + " is " + six(ref) + ", not " + said;
}

}  // namespace check
