#include "check/integral_check.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/differentiation/autodiff.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "check/reading.h"

namespace check {

namespace {

using Dual = boost::math::differentiation::autodiff_fvar<double, 1>;
constexpr double kPi = boost::math::constants::pi<double>();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Cells of the first look at the range; break points within a cell are found by bisection.
constexpr int kCells = 512;
// More break points than this (a function that turns infinitely often, such as sin(^_1( near
// 0) are not all split at: the quadrature then runs over what was found.
constexpr std::size_t kMaxBreaks = 400;

// A place where the function may lose smoothness, as the reading shows it at one x: the
// argument (or divisor, or the value itself for an area) and its slope, and the values at
// which it breaks: `base` and, with a period, base + m * period for every whole m.
struct Site {
  double v, slope;
  double base, period;  // period 0: base only
};

// Records the sites of one reading.
struct Sites {
  std::vector<Site> all;
  void add(const Dual& a, double base, double period) {
    all.push_back({static_cast<double>(a), a.derivative(1), base, period});
  }
  void word(std::size_t row, int digit, const Dual& a) {
    if (row == words::kTangent || row == words::kSecant) add(a, kPi / 2, kPi);
    if (row == words::kCosecant || row == words::kCotangent) add(a, 0, kPi);
    if (row == words::kNegativePower && digit > 0) add(a, 0, 0);
    if (row == words::kLogarithm || row == words::kSquareRoot || row == words::kModulus) add(a, 0, 0);
  }
  void divisor(const Dual& b) { add(b, 0, 0); }
};

// Evaluations of the function one reference may spend, so that the check's time has a
// bound that does not depend on the machine: past it, the quadrature of the pieces left
// takes one fixed rule each, and the method line says so.
constexpr long kMaxEvaluations = 100000;
struct Exhausted {};

class Integrand {
 public:
  Integrand(const char* text, bool area) : text_(text), area_(area) {}
  double operator()(double x) const {
    ++evaluations_;
    const double v = evaluate(text_, x);
    return area_ ? std::fabs(v) : v;
  }
  // The same, but ending the quadrature that asks when the budget is spent.
  double budgeted(double x) const {
    if (evaluations_ >= kMaxEvaluations) throw Exhausted{};
    return (*this)(x);
  }
  bool exhausted() const { return evaluations_ >= kMaxEvaluations; }
  std::vector<Site> sites(double x) const {
    Sites s;
    const Dual f = evaluate(text_, boost::math::differentiation::make_fvar<double, 1>(x), s);
    if (area_) s.add(f, 0, 0);  // |f| turns where f changes sign
    return s.all;
  }
  Site site(double x, std::size_t k) const {
    const std::vector<Site> s = sites(x);
    return k < s.size() ? s[k] : Site{kNaN, kNaN, 0, 0};
  }

 private:
  const char* text_;
  bool area_;
  mutable long evaluations_ = 0;
};

// Bisects [lo, hi] down to neighbouring doubles for a change of sign of g; returns the end
// where g is nearer 0.
template <class G>
double bisect(G g, double lo, double hi) {
  double glo = g(lo);
  for (int i = 0; i < 2200; ++i) {
    // Zero first where the bracket holds it: the commonest break point, and otherwise a
    // thousand halvings away through the small numbers.
    const double mid = lo < 0 && hi > 0 ? 0.0 : lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    const double gm = g(mid);
    if (gm == 0) return mid;
    if ((gm < 0) == (glo < 0))
      lo = mid, glo = gm;
    else
      hi = mid;
  }
  return std::fabs(g(lo)) <= std::fabs(g(hi)) ? lo : hi;
}

// The break values of a site between two of its values, in order.
std::vector<double> breakValues(const Site& s, double v0, double v1) {
  const double lo = std::min(v0, v1), hi = std::max(v0, v1);
  std::vector<double> out;
  if (s.period == 0) {
    if (lo <= s.base && s.base <= hi) out.push_back(s.base);
    return out;
  }
  const double m0 = std::ceil((lo - s.base) / s.period), m1 = std::floor((hi - s.base) / s.period);
  for (double m = m0; m <= m1 && out.size() <= kMaxBreaks; ++m) out.push_back(s.base + m * s.period);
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

// One tanh-sinh rule for the whole program: making its table of points is the costly part.
boost::math::quadrature::tanh_sinh<double>& tanhSinh() {
  static boost::math::quadrature::tanh_sinh<double> rule;
  return rule;
}

double integratePiece(const Integrand& f, double a, double b, bool singular, double& error) {
  auto g = [&](double x) {
    const double v = f.budgeted(x);
    return (x == a || x == b) && !std::isfinite(v) ? 0.0 : v;
  };
  double err = 0;
  double v = 0;
  if (!f.exhausted()) {
    try {
      if (singular) {
        double l1 = 0;
        v = tanhSinh().integrate(g, a, b, 1e-14, &err, &l1);
        if (std::isfinite(v) && err <= 1e-10 * std::max(l1, 1e-300)) {
          error += err;
          return v;
        }
      }
      v = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(g, a, b, 15, 1e-14, &err);
      error += err;
      return v;
    } catch (const Exhausted&) {
    } catch (const std::exception&) {
    }
  }
  // Out of budget (or the rules failed): one fixed 61-point rule, its own error estimate.
  auto plain = [&](double x) {
    const double y = f(x);
    return std::isfinite(y) ? y : 0.0;
  };
  v = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(plain, a, b, 0, 0, &err);
  error += err;
  return v;
}

}  // namespace

IntegralReference integralReference(const char* text, double ll, double ul, bool area) {
  IntegralReference r;
  if (ll == ul) {
    r.value = 0.0;
    r.method = "none needed: the limits are equal";
    return r;
  }
  const double lo = std::min(ll, ul), hi = std::max(ll, ul);
  const Integrand f(text, area);

  // A first look at the range: the sites at the corners of the cells.
  std::vector<double> xs(kCells + 1);
  std::vector<std::vector<Site>> grid(kCells + 1);
  for (int i = 0; i <= kCells; ++i) {
    xs[i] = i == kCells ? hi : lo + (hi - lo) * i / kCells;
    grid[i] = f.sites(xs[i]);
  }
  std::vector<double> breaks = {lo, hi};
  std::vector<double> siteBreaks;  // where a site meets a break value: a kink, an edge, a pole
  const std::size_t nSites = grid[0].size();
  for (std::size_t k = 0; k < nSites && breaks.size() <= kMaxBreaks; ++k) {
    double scale = 0;
    for (int i = 0; i <= kCells; ++i)
      if (std::isfinite(grid[i][k].v)) scale = std::max(scale, std::fabs(grid[i][k].v));
    for (int i = 0; i < kCells && breaks.size() <= kMaxBreaks; ++i) {
      const Site& s0 = grid[i][k];
      const Site& s1 = grid[i + 1][k];
      if (!std::isfinite(s0.v) || !std::isfinite(s1.v)) continue;
      // Crossings of a break value.
      for (double c : breakValues(s0, s0.v, s1.v)) {
        if (s0.v == c) {
          breaks.push_back(xs[i]);
        } else if (s1.v != c) {
          breaks.push_back(bisect([&](double x) { return f.site(x, k).v - c; }, xs[i], xs[i + 1]));
        } else {
          breaks.push_back(xs[i + 1]);
        }
      }
      // A turn of the site within the cell that may touch a break value without crossing it.
      if (std::isfinite(s0.slope) && std::isfinite(s1.slope) && (s0.slope < 0) != (s1.slope < 0) &&
          s0.slope != 0 && s1.slope != 0) {
        const double t = bisect([&](double x) { return f.site(x, k).slope; }, xs[i], xs[i + 1]);
        const double v = f.site(t, k).v;
        const double tolerance = 1e-12 * std::max(scale, 1.0);
        for (double c : breakValues(s0, v - tolerance, v + tolerance)) {
          (void)c;
          breaks.push_back(t);
          break;
        }
      }
    }
  }
  siteBreaks.assign(breaks.begin() + 2, breaks.end());
  std::sort(siteBreaks.begin(), siteBreaks.end());
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  const bool many = breaks.size() > kMaxBreaks;
  if (many) breaks = {lo, hi};
  r.pieces = int(breaks.size()) - 1;

  // Every piece must be defined inside, and every break point integrable from each side.
  std::vector<bool> singularPiece(breaks.size() - 1, false);
  for (std::size_t j = 0; j + 1 < breaks.size(); ++j) {
    const double a = breaks[j], b = breaks[j + 1];
    std::vector<double> inside = {a + (b - a) / 2};
    for (double x : xs)
      if (x > a && x < b) inside.push_back(x);
    for (double x : inside) {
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
    // tanh-sinh for an end where the function is unbounded or meets a kink, an edge of its
    // domain or a pole of a word (its slope may be unbounded there); Gauss-Kronrod elsewhere.
    auto atSite = [&](double x) { return std::binary_search(siteBreaks.begin(), siteBreaks.end(), x); };
    singularPiece[j] = right.singular || left.singular || atSite(a) || atSite(b);
  }

  double sum = 0;
  int singular = 0;  // pieces given to tanh-sinh
  for (std::size_t j = 0; j + 1 < breaks.size(); ++j) {
    sum += integratePiece(f, breaks[j], breaks[j + 1], singularPiece[j], r.error);
    singular += singularPiece[j];
  }
  r.value = (!area && ul < ll) ? -sum : sum;
  r.method = "adaptive Gauss-Kronrod (61 points)";
  if (singular)
    r.method += ", tanh-sinh on " + std::to_string(singular) + " piece(s) with a singular or non-smooth end";
  r.method += ", over " + std::to_string(r.pieces) + " piece(s)";
  if (many) r.method += " (the function turns too often to split at every turn)";
  if (f.exhausted())
    r.method +=
        " (the work limit was reached: some pieces had one fixed rule, so the reference is rough and its "
        "error estimate may be far too small)";
  return r;
}

namespace {

constexpr double kStep = 1e-07;  // the integrator's step

// The tool's answer from its line: the number after " is ", or nothing for a refusal.
std::optional<double> printedAnswer(const std::string& line) {
  const std::size_t at = line.rfind(" is ");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(line.c_str() + at + 4, nullptr);
}

// Half a unit in the sixth significant digit of v: what printing may hide.
double printRounding(double v) {
  if (v == 0 || !std::isfinite(v)) return 0;
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5);
}

}  // namespace

Lines checkIntegral(const char* text, int choice, double ll, double ul, const std::string& toolOutput) {
  const bool area = choice == 1;
  const IntegralReference ref = integralReference(text, ll, ul, area);
  Lines out;
  out.push_back("check: reference " + (ref.value ? exact(*ref.value) : std::string("none")));
  if (ref.value)
    out.push_back("check: method: " + ref.method + "; error estimate " + six(ref.error));
  else
    out.push_back(
        "check: method: the range is split where the function loses smoothness and the growth of "
        "the function is measured at each split");

  if (toolOutput.find("Bad input.Please check the domain!") != std::string::npos) {
    if (!ref.value)
      out.push_back("check: the tool is right to refuse: " + ref.why);
    else
      out.push_back(
          "check: the tool refused, but the integral exists: its domain test rejected two or more "
          "sample points; it tests each term's innermost word against x itself");
    return out;
  }
  if (toolOutput.find("Bad input.Each limit") != std::string::npos) {
    out.push_back(
        "check: the tool refused limits of 2^30 and beyond, where adding its step 1e-07 no longer "
        "moves a sample point");
    if (!ref.value) out.push_back("check: and there is no value to find: " + ref.why);
    return out;
  }
  const std::optional<double> printed = printedAnswer(toolOutput);
  if (!printed) return out;
  const double p = *printed;
  const Integrand f(text, area);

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
  if (p == v)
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
  if (!snapped && (std::fabs(stepError) > printRounding(v) || std::fabs(p - v) > hidden))
    out.push_back(
        "check: cause: the fixed step h = 1e-07: a left Riemann sum is off by about h/2*(f(a) - f(b)) = " +
        six(stepError) + ", a = " + six(a) + " and b = " + six(b));
  return out;
}

}  // namespace check
