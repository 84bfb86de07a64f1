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

#include "check/ball.h"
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
  for (int i = 0; i < 8; ++i) {  // Newton's method doubles the bits at each step: 53, 106, ... 6784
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
    const Ball step = (miss / a.d).midpoint();
    if (!step.finite()) break;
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
  // Integrable: a power below 1, or 1 with a logarithm's power below -1.
  bool integrable() const { return p < 1 - 1e-3 || (p < 1 + 1e-3 && q < -1 - 0.05); }
  bool bounded() const { return atPoint || p < -1e-3 || (p < 1e-3 && q < 0.05); }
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

Growth growth(const Integrand& f, const Ball& s, double w, int direction, int n0) {
  Growth g;
  double u[4], logf[4];
  for (int i = 0; i < 4; ++i) {
    const Ball v = beside(f, s, w, direction, n0 << i);
    if (!v.finite()) return g;
    logf[i] = v.logMagnitude();
    u[i] = (n0 << i) * std::log(2.0) - std::log(w);  // ln 1/d
    if (std::isinf(logf[i])) {  // 0 there: bounded
      g.decided = true, g.p = -1;
      return g;
    }
  }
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
  // logf = c + p u + q ln u through the first three, solved by elimination.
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

// The part of a piece within d = w 2^-n of an integrable singular end s, from the power law
// the fit found there: F = f(s +- d) times the law's integral. Its radius holds what the
// fit's miss and a change of p and q by a few units in their last place would change.
Ball tail(const Integrand& f, const Ball& s, double w, int direction, const Growth& g, int n) {
  const Ball v = beside(f, s, w, direction, n);
  const Ball::Precision bits(128);
  const double L = n * std::log(2.0) - std::log(w);
  const Ball law = lawIntegral(g.p, g.q, L);
  const Ball t = v * law;
  Ball out = t.midpoint();
  Ball spread = fabs(t) * Ball(4 * g.residual + 1e-15);
  constexpr double kShift = 1e-14;
  for (double dp : {-kShift, kShift})
    for (double dq : {-kShift, kShift}) spread = spread + fabs(v * (lawIntegral(g.p + dp, g.q + dq, L) - law));
  arb_add_error(acb_realref(out.get()), acb_realref(spread.get()));
  arb_add_error_mag(acb_realref(out.get()), arb_radref(acb_realref(t.get())));
  return out;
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

// The integral from a to b (balls), with the work left in the budget.
Piece integratePiece(const Integrand& f, const Ball& a, const Ball& b, long bits) {
  Piece out;
  const long evaluations = f.budget().left() / (f.cost() * Budget::kBallFactor);
  if (evaluations < 64) {
    out.value = f.enclosure(a, b, bits);
    out.converged = false;
    return out;
  }
  const Ball::Precision precision(bits);
  acb_calc_integrate_opt_t options;
  acb_calc_integrate_opt_init(options);
  options->eval_limit = evaluations;
  mag_t tolerance;
  mag_init(tolerance);
  // An absolute goal from the size of the piece's values: a relative 2^-64 of the width
  // times the value at the middle.
  const double width = std::fabs((b - a).mid());
  const double middle = std::fabs(f((a.mid() + b.mid()) / 2));
  mag_set_d(tolerance, std::max(width * (std::isfinite(middle) ? middle : 1.0), 1e-300) * 0x1p-64);
  const int status = acb_calc_integrate(out.value.get(), &arbIntegrand, const_cast<Integrand*>(&f), a.get(),
                                        b.get(), 64, tolerance, options, bits);
  mag_clear(tolerance);
  out.converged = status == ARB_CALC_SUCCESS;
  return out;
}

// ---- The reference: the breaks, each one settled, then the quadrature ----

// Why the function has no integral on some piece (undefined or infinite inside it), or "".
std::string undefinedPiece(const Integrand& f, const Breaks& breaks) {
  for (std::size_t j = 0; j + 1 < breaks.at.size(); ++j) {
    const double a = breaks.at[j], b = breaks.at[j + 1];
    for (double x : {a + (b - a) / 4, a + (b - a) / 2, b - (b - a) / 4}) {
      const double v = f(x);
      if (std::isnan(v))
        return "the function is undefined between " + exact(a) + " and " + exact(b) + " (at x = " + exact(x) +
               " its value is nan)";
      if (std::isinf(v)) return "the function is infinite at x = " + exact(x);
    }
  }
  return "";
}

// Each break point where the function may be unbounded: where it truly lies, and how the
// function grows toward it from either side.
struct Settled {
  std::vector<Ball> point;
  std::vector<Growth> fromLeft, fromRight;  // toward the point
  std::string why;                          // when the integral has no value, or it cannot be told
  bool undecided = false;
};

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
  Settled out{std::vector<Ball>(n), std::vector<Growth>(n), std::vector<Growth>(n), "", false};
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
    }
    for (int side : {-1, 1}) {
      if ((side < 0 && j == 0) || (side > 0 && j + 1 == n)) continue;
      const double w = side < 0 ? x - breaks.at[j - 1] : breaks.at[j + 1] - x;
      Growth& g = side < 0 ? out.fromLeft[j] : out.fromRight[j];
      g = growth(f, out.point[j], w, side, 64);
      if (!g.decided) {
        out.undecided = true;
        out.why = "the check cannot decide whether the integral converges at x = " + exact(x) +
                  ": the growth of the function toward it follows no power law it can tell";
        return out;
      }
      if (!g.integrable()) {
        out.why = divergence(x, g);
        return out;
      }
    }
  }
  // The range's ends where the function is finite are taken as they are, however near a pole.
  for (std::size_t j : {std::size_t(0), n - 1}) {
    const Ball::Pointwise pointwise(true);
    if (f.ball(Ball(breaks.at[j])).finite()) out.fromLeft[j].atPoint = out.fromRight[j].atPoint = true;
  }
  return out;
}

// The tail next to an unbounded end s of a piece of width w: at the nearest cut at which
// the law holds and its tail is known to 2^-52 of the piece's scale (the farther the cut,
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
    if (t.radius() <= 0x1p-52 * std::max(scale, std::fabs(t.mid()))) break;
  }
  if (!cut) cut = 64, best = tail(f, s, w, side, settled, cut);
  return best;
}

struct Quadrature {
  Ball total;
  bool converged = true, tails = false;
};

// The quadrature, piece by piece, leaving out a tail next to each unbounded end, taken from
// the power law there.
Quadrature integrateAll(const Integrand& f, const Breaks& breaks, const Settled& settled) {
  Quadrature q{Ball(0.0)};
  for (std::size_t j = 0; j + 1 < breaks.at.size(); ++j) {
    const double w = breaks.at[j + 1] - breaks.at[j];
    Ball a = settled.point[j], b = settled.point[j + 1];
    long bits = 128;
    for (auto [end, side] : {std::pair{j, 1}, std::pair{j + 1, -1}}) {
      const Growth& g = side > 0 ? settled.fromRight[end] : settled.fromLeft[end];
      if (g.bounded()) continue;
      int cut = 0;
      q.total = q.total + tailNext(f, settled.point[end], w, side, g, w * std::fabs(f(breaks.at[j] + w / 2)), cut);
      bits = std::max(bits, bitsBeside(settled.point[end], w, cut));
      const Ball::Precision precision(bits);
      (side > 0 ? a : b) = settled.point[end] + Ball(side * w).scaled(-cut);
      q.tails = true;
    }
    const Piece piece = integratePiece(f, a, b, bits);
    q.converged = q.converged && piece.converged;
    q.total = q.total + piece.value;
  }
  return q;
}

}  // namespace

IntegralReference integralReference(const Function& text, double ll, double ul, bool area) {
  IntegralReference r;
  if (ll == ul) {
    r.value = 0.0;
    r.shown = "0";
    r.method = "none needed: the limits are equal";
    return r;
  }
  Budget budget(kIntegralUnits);
  const Integrand f(text, area, budget);
  const Breaks breaks = findBreaks(f, std::min(ll, ul), std::max(ll, ul));
  r.pieces = int(breaks.at.size()) - 1;
  r.searchIncomplete = breaks.incomplete;
  r.unlocatedMayBeSingular = breaks.unlocatedMayBeSingular;
  r.why = undefinedPiece(f, breaks);
  if (!r.why.empty()) return r;
  const Settled settled = settle(f, breaks);
  r.why = settled.why;
  r.undecided = settled.undecided;
  if (!r.why.empty()) return r;

  Quadrature q = integrateAll(f, breaks, settled);
  if (!q.total.finite()) {
    r.undecided = true;
    r.why = "the check cannot decide: the integrator could not bound the function on every piece";
    return r;
  }
  if (!area && ul < ll) q.total = -q.total;
  r.value = q.total.mid();
  r.error = q.total.radius();
  r.shown = shortestInside(q.total);
  r.exhausted = !q.converged;
  r.method = "Arb's integrator (Gauss-Legendre with proven error bounds, in 128-bit or wider balls)";
  if (q.tails) r.method += ", a tail next to each integrable singular end bounded from the singularity's order";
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
    if (ref.searchIncomplete && !ref.undecided)
      out.push_back(
          "check: the function breaks at more points than the check could look at within its work limit; "
          "one of those it looked at settles that the integral has no value");
    return out;
  }
  if (!ref.trusted())
    out.push_back("check: the reference is not trusted to 1e-12: its error bound is " + six(ref.error) +
                  (ref.exhausted ? " (the work limit was reached before the integrator converged)" : ""));
  if (ref.searchIncomplete)
    out.push_back(
        std::string("check: the function turns or breaks at more points than the check could locate "
                    "within its work limit; the reference rests on the ") +
        std::to_string(ref.pieces - 1) + " it located" +
        (ref.unlocatedMayBeSingular ? ", and if one of the others is a pole, the integral has no value"
                                    : ""));
  return out;
}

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

}  // namespace

bool IntegralReference::trusted() const {
  return value && !exhausted && !(searchIncomplete && unlocatedMayBeSingular) &&
         error <= 1e-12 * std::max(1.0, std::fabs(*value));
}

Lines checkIntegral(const IntegratorResult& dialogue) {
  const Function text = readAgain(dialogue.function, dialogue.syntax);
  const double ll = dialogue.lower, ul = dialogue.upper;
  const bool area = dialogue.choice == 1;
  const IntegralReference ref = integralReference(text, ll, ul, area);
  Lines out;
  out.push_back("check: reference " + (ref.value ? ref.shown : std::string("none")));
  if (ref.value)
    out.push_back("check: method: " + ref.method + "; error bound " + six(ref.error));
  else
    out.push_back(
        "check: method: the range is split where the function loses smoothness, and the order of the "
        "growth of the function is fitted in ball arithmetic at each split");
  if (ref.undecided) out.push_back("check: " + ref.why);
  for (const std::string& line : trustLines(ref)) out.push_back(line);

  if (ref.undecided) {
    out.push_back("check: so the check does not judge the tool's answer");
    return out;
  }
  if (dialogue.refusal == IntegratorResult::domain) {
    if (!ref.value)
      out.push_back("check: the tool is right to refuse: " + ref.why);
    else
      out.push_back(
          std::string("check: the tool refused, but the integral exists: its domain test rejected two or "
                      "more sample points") +
          (text.syntax() == Syntax::words ? "; it tests each term's innermost word against x itself" : ""));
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
  // The tool's sum, h * (f(x0) + ... + f(x_last)) over the walk's points, is about
  // (h/h') * (the integral from ll to last + h' + h'/2 * (f(ll) - f(last + h'))) for the step h'
  // the doubles took: a left sum of the walked range, scaled by h/h'.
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
  const double gap = p - v;
  const bool sumNearP = std::fabs(sum - p) < 0.01;
  const bool visible = std::fabs(v - p) > hidden;
  const bool snapped = p == std::round(p) && p != v && sumNearP && visible;
  if (snapped) {
    out.push_back("check: cause: the integer snap: the sum, about " + six(sum) + ", lies within 0.01 of " +
                  six(p) + " and was printed as that integer");
    return out;
  }
  if (std::fabs(gap) <= hidden && std::fabs(gap) <= ref.error) return out;
  // The walk samples the upper limit when its last point lies on it but for the drift of
  // the repeated additions.
  const bool sampled = std::fabs(walk.last - ul) <= 1e-3 * kStep;
  const std::string endFigure =
      sampled ? "the walk samples the upper limit (its last point is " + exact(walk.last) +
                    "), so its sum is off by about h/2*(f(a) + f(b)) = " + six(kStep / 2 * (fl + fu))
              : "its last sample point is " + exact(walk.last) + ", so its sum is off by about h/2*(f(a) - f(b)) + "
                "h*f(b)*(last + h - b)/h = " + six(fromEnds);
  const std::string figures = "the sum predicted from the walk is " + six(sum) + ", off by " + six(sum - v);
  if (!(std::isfinite(predicted) && accounts(sum - v, gap)))
    out.push_back("check: cause: not identified: " + figures + ", and the printed answer by " + six(gap));
  else if (std::fabs(fromSteps) > std::fabs(fromEnds))
    out.push_back("check: cause: steps rounded at large limits: " + exact(ll) + (dir > 0 ? " + " : " - ") +
                  "1e-07 rounds to a step of " + six(walk.step) + ", so the sum counts each step as h = 1e-07 "
                  "and is scaled by h/h' = " + six(scale) + "; " + figures);
  else
    out.push_back("check: cause: the fixed step h = 1e-07: " + endFigure + "; " + figures);
  return out;
}

}  // namespace check
