#include "check/roots_check.h"

#include <algorithm>
#include <boost/math/tools/cubic_roots.hpp>
#include <boost/math/tools/roots.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include <acb_poly.h>

#include "check/ball.h"

namespace check {

namespace {

// A hundred decimal digits: every product of two doubles is exact, and a root that is
// double or triple is still found to far more than double precision.
using Wide = boost::multiprecision::cpp_bin_float_100;
using Root = std::complex<double>;

// The complex pair of w2 x^2 + w1 x + w0 when it has no real roots.
void pairOf(const Wide& w2, const Wide& w1, const Wide& w0, std::vector<Root>& out) {
  const Wide det = w1 * w1 - 4 * w2 * w0;
  if (det >= 0) {
    const auto [r1, r2] = boost::math::tools::quadratic_roots(w2, w1, w0);
    out.push_back(double(r1));
    out.push_back(double(r2));
    return;
  }
  const double re = double(-w1 / (2 * w2));
  const double im = double(sqrt(-det) / (2 * abs(w2)));
  // A pair closer to the real line than a few units in the last place of its real part is
  // a double real root that the rounding of the wide arithmetic moved off the line.
  if (im <= 4 * std::numeric_limits<double>::epsilon() * std::fabs(re)) {
    out.push_back(re);
    out.push_back(re);
    return;
  }
  out.push_back({re, im});
  out.push_back({re, -im});
}

}  // namespace

// The roots certified by Arb: each in a ball that is proven to hold exactly one root, found
// at a precision raised until each part of every ball is narrower than 2^-70 of itself (so
// that the double nearest to its midpoint is the part's); the real ones told apart by Arb's test on
// the real polynomial; a constant term of 0 gives the root 0 exactly. Nothing where a root
// is multiple (no ball can isolate it).
std::optional<std::vector<Root>> certifiedRoots(std::vector<double> k) {
  std::vector<Root> zeros;  // a constant term of 0 is a root 0, divided out
  while (k.size() > 1 && k.back() == 0) zeros.push_back(0), k.pop_back();
  const slong degree = slong(k.size()) - 1;
  if (degree == 0) return zeros;
  acb_poly_t p;
  acb_poly_init(p);
  for (slong i = 0; i <= degree; ++i) {
    acb_t c;
    acb_init(c);
    acb_set_d(c, k[std::size_t(degree - i)]);
    acb_poly_set_coeff_acb(p, i, c);
    acb_clear(c);
  }
  acb_ptr roots = _acb_vec_init(degree);
  std::optional<std::vector<Root>> out;
  for (slong prec = 128; prec <= 4096 && !out; prec *= 2) {
    if (acb_poly_find_roots(roots, p, nullptr, 0, prec) < degree) continue;
    if (!acb_poly_validate_real_roots(roots, p, prec)) continue;
    bool narrow = true;
    std::vector<Root> found;
    for (slong i = 0; i < degree; ++i) {
      acb_srcptr r = roots + i;
      const bool real = arb_contains_zero(acb_imagref(r));
      const double re = arf_get_d(arb_midref(acb_realref(r)), ARF_RND_NEAR);
      const double im = real ? 0.0 : arf_get_d(arb_midref(acb_imagref(r)), ARF_RND_NEAR);
      // Each part known to 2^-70 of itself: its ball excludes 0 and is that narrow.
      auto sharp = [](arb_srcptr part) {
        if (arb_contains_zero(part)) return false;
        mag_t size;
        mag_init(size);
        arb_get_mag_lower(size, part);
        mag_mul_2exp_si(size, size, -70);
        const bool ok = mag_cmp(arb_radref(part), size) <= 0;
        mag_clear(size);
        return ok;
      };
      if (!sharp(acb_realref(r)) || (!real && !sharp(acb_imagref(r)))) narrow = false;
      found.push_back({re, im});
    }
    if (narrow) {
      found.insert(found.end(), zeros.begin(), zeros.end());
      out = found;
    }
  }
  _acb_vec_clear(roots, degree);
  acb_poly_clear(p);
  return out;
}

// Has the polynomial a multiple root: is its discriminant 0? Exact in the wide arithmetic,
// whose products of four doubles lose no digit.
bool multipleRoot(const std::vector<double>& k) {
  if (k.size() == 3) return Wide(k[1]) * k[1] - Wide(4) * k[0] * k[2] == 0;
  const Wide a = k[0], b = k[1], c = k[2], d = k[3];
  return 18 * a * b * c * d - 4 * b * b * b * d + b * b * c * c - 4 * a * c * c * c - 27 * a * a * d * d == 0;
}

std::vector<Root> polynomialRoots(const std::vector<double>& k) {
  std::vector<Root> out;
  if (const auto certified = multipleRoot(k) ? std::nullopt : certifiedRoots(k)) {
    out = *certified;
  } else if (k.size() == 3) {
    pairOf(k[0], k[1], k[2], out);
  } else if (k.size() == 4) {
    const Wide a = k[0], b = k[1], c = k[2], d = k[3];
    const std::array<Wide, 3> real = boost::math::tools::cubic_roots(a, b, c, d);
    std::vector<Wide> found;
    // The closed form can give spurious real roots when the roots differ in size by hundreds
    // of orders of magnitude: a root is kept only when the polynomial is 0 there to far
    // beyond double precision, against the size of its terms.
    for (const Wide& r : real) {
      if (isnan(r)) continue;
      const Wide terms = abs(a * r * r * r) + abs(b * r * r) + abs(c * r) + abs(d);
      if (abs(((a * r + b) * r + c) * r + d) <= Wide(1e-60) * terms) found.push_back(r);
    }
    if (found.empty() && !isnan(real[0])) found.push_back(real[0]);
    if (found.size() >= 2) {
      for (const Wide& r : found) out.push_back(double(r));
      if (found.size() == 2) out.push_back(double(found[0]));  // cannot happen with a != 0
    } else {
      // One real root: the other two are the roots of the quotient a x^2 + q1 x + q0 by
      // (x - r). Divided out from the leading coefficient when r is the smaller in size than
      // the pair, from the constant term when it is the larger: the other way loses every
      // digit when the sizes differ enough (a of 1e-300, say).
      const Wide r = found.empty() ? Wide(0) : found[0];
      out.push_back(double(r));
      if (abs(a * r * r * r) > abs(d)) {
        const Wide q0 = -d / r, q1 = (q0 - c) / r;
        pairOf(a, q1, q0, out);
      } else {
        const Wide q1 = b + a * r, q0 = c + q1 * r;
        pairOf(a, q1, q0, out);
      }
    }
  }
  std::sort(out.begin(), out.end(), [](Root x, Root y) {
    const bool rx = x.imag() == 0, ry = y.imag() == 0;
    if (rx != ry) return rx;
    if (x.real() != y.real()) return x.real() < y.real();
    return x.imag() > y.imag();
  });
  return out;
}

std::string rootLine(Root r) {
  // Each part as the shortest decimal that reads back as its double: 1e-05, not
  // 1.0000000000000001e-05; 0, never -0.
  std::string s = "check: root ";
  s += shortestInside(Ball(r.real()));
  if (r.imag() != 0) {
    s += r.imag() > 0 ? '+' : '-';
    s += shortestInside(Ball(std::fabs(r.imag())));
    s += 'i';
  }
  return s;
}

namespace {

double distance(Root a, Root b) { return std::abs(a - b); }

// The reference root nearest to a printed one.
Root nearest(const std::vector<Root>& roots, Root r) {
  Root best = roots.front();
  for (Root x : roots)
    if (distance(x, r) < distance(best, r)) best = x;
  return best;
}

std::string show(Root r) {
  if (r.imag() == 0) return six(r.real());
  return six(r.real()) + (r.imag() > 0 ? "+" : "-") + six(std::fabs(r.imag())) + "i";
}

// The reference's lines: a line for each root, then how the roots were found.
Lines referenceLines(const std::vector<Root>& roots) {
  Lines out;
  for (Root r : roots) out.push_back(rootLine(r));
  out.push_back(
      "check: method: the roots of the exact coefficients, certified in ball arithmetic (Arb's "
      "acb_poly_find_roots; a multiple root, which no ball isolates, in 100-digit arithmetic), rounded to "
      "doubles");
  return out;
}

// Is the printed root visibly away from the reference (more than its six digits hide)?
bool visiblyOff(Root printed, Root reference) {
  const double scale = std::max(std::abs(printed), std::abs(reference));
  return !(distance(printed, reference) <= 5e-6 * scale);  // a printed nan or inf is off
}

}  // namespace

Lines checkQuadratic(double a, double b, double c) {
  const std::vector<Root> roots = polynomialRoots({a, b, c});
  Lines out = referenceLines(roots);

  // The tool's own arithmetic.
  const double det = b * b + (-4 * a) * c;
  const Wide exactDet = Wide(b) * b - Wide(4) * a * c;
  std::vector<std::pair<std::string, Root>> printed;
  if (det == 0) {
    printed.push_back({"ROOT_1 = ROOT_2", (std::sqrt(det) - b) / (a + a)});
  } else if (det > 0) {
    printed.push_back({"Root 1", (std::sqrt(det) - b) / (a + a)});
    printed.push_back({"Root 2", (-b - std::sqrt(det)) / (a + a)});
  } else {
    const double re = b / (a * -2), im = std::sqrt(-det) / (a + a);
    printed.push_back({"Root 1", {re, im}});
    printed.push_back({"Root 2", {re, -im}});
  }
  bool off = false;
  for (const auto& [name, r] : printed) {
    const Root ref = nearest(roots, r);
    if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) {
      out.push_back("check: " + name + " is not a finite number");
      off = true;
    } else if (r == ref) {
      out.push_back("check: " + name + " = " + show(r) + " is the reference");
    } else if (!visiblyOff(r, ref)) {
      out.push_back("check: " + name + " = " + show(r) + " agrees with the root " + show(ref) +
                    " to the 6 digits shown (off by " + six(distance(r, ref)) + ")");
      off = off || distance(r, ref) > 1e-12 * std::abs(ref);
    } else {
      out.push_back("check: " + name + " = " + show(r) + " is off by " + six(distance(r, ref)) +
                    " (relative " + six(distance(r, ref) / std::max(std::abs(ref), 1e-300)) +
                    ") from the root " + show(ref));
      off = off || distance(r, ref) > 1e-12 * std::abs(ref);
    }
  }
  // The discriminant's two products in doubles: one beyond the double's range (overflow),
  // or below its least normal size (underflow, its digits lost) where the exact one is not.
  const double bb = b * b, ac = (-4 * a) * c;
  const double least = std::numeric_limits<double>::min();
  const bool overflow = !std::isfinite(bb) || !std::isfinite(ac) || !std::isfinite(det);
  const bool underflow = !overflow && ((b != 0 && std::fabs(bb) < least) || (a != 0 && c != 0 && std::fabs(ac) < least));
  const int exactSign = exactDet > 0 ? 1 : exactDet < 0 ? -1 : 0;
  const int toolSign = det > 0 ? 1 : det < 0 ? -1 : 0;
  const std::string products = "b*b = " + six(bb) + " and -4*a*c = " + six(ac) + " in double precision, where their exact values are " +
                               (Wide(b) * b).str(6) + " and " + (Wide(-4) * a * c).str(6);
  if (overflow)
    out.push_back("check: cause: overflow in the discriminant: " + products +
                  ", so the formula cannot give the roots");
  else if (underflow)
    out.push_back("check: cause: underflow in the discriminant: " + products + ", so it is computed as " + six(det) +
                  " where its exact value is " + exactDet.str(6) +
                  (exactSign != toolSign ? ", and the case printed is not the true one" : ""));
  // The discriminant: its sign decides the case, its rounding moves every root.
  else if (exactSign != toolSign)
    out.push_back("check: cause: b*b and 4*a*c nearly cancel: the discriminant is computed as " + six(det) +
                  " where its exact value is " + six(double(exactDet)) +
                  ", so the case printed is not the true one");
  else if (exactDet != 0 && abs((Wide(det) - exactDet) / exactDet) > 1e-12)
    out.push_back("check: cause: b*b and 4*a*c nearly cancel: the discriminant is computed as " + six(det) +
                  " where its exact value is " + six(double(exactDet)));
  // The formula's subtraction: -b and sqrt(det) of opposite signs cancel.
  if (det > 0 && b != 0) {
    const double s = std::sqrt(det);
    const double kept = std::fabs(std::fabs(b) - s);
    const double lost = kept > 0 ? std::log10((std::fabs(b) + s) / kept) : 17;
    if (off && lost >= 3) {
      const std::string which = b > 0 ? "Root 1 = (sqrt(det) - b)/(2a)" : "Root 2 = (-b - sqrt(det))/(2a)";
      out.push_back("check: cause: cancellation in the quadratic formula: " + which +
                    " subtracts two numbers that agree in about " + six(std::round(lost)) +
                    " digits (|b| = " + six(std::fabs(b)) + ", sqrt(det) = " + exact(s) +
                    "); the product of the roots, c/a, gives the small root without it");
    }
  }
  return out;
}

namespace {

double cubicValue(double x, double a, double b, double c, double d) {
  return ((a * x) * x) * x + (b * x) * x + c * x + d;  // as the tool evaluates it
}

}  // namespace

Lines checkCubic(const CubicResult& dialogue) {
  const double a = dialogue.a, b = dialogue.b, c = dialogue.c, d = dialogue.d;
  const std::vector<Root> roots = polynomialRoots({a, b, c, d});
  Lines out = referenceLines(roots);
  std::vector<double> printed;
  for (double r : dialogue.roots) printed.push_back(shown(r));
  std::vector<double> real;
  for (Root r : roots)
    if (r.imag() == 0) real.push_back(r.real());
  if (dialogue.ending == Ending::answered && dialogue.kind == CubicResult::notFound) {
    out.push_back("check: the tool found no root, but the polynomial has " + std::to_string(real.size()) +
                  " real root(s)");
    // Where the tool's own evaluation leaves the doubles: at a root or at a turning point
    // of the polynomial, the points its search must reach.
    std::vector<double> points = real;
    const double disc = b * 4 * b + a * -12 * c;
    if (disc > 0)
      for (double sign : {-1.0, 1.0}) points.push_back((-2 * b + sign * std::sqrt(disc)) / (6 * a));
    std::string where;
    for (double x : points)
      if (where.empty() && !std::isfinite(cubicValue(x, a, b, c, d)))
        where = "at x = " + six(x) + " its value ((a*x)*x)*x + (b*x)*x + c*x + d is " +
                (std::isnan(cubicValue(x, a, b, c, d)) ? std::string("nan") : six(cubicValue(x, a, b, c, d)));
    out.push_back(where.empty() ? "check: cause: not identified: the tool's values stay finite at the roots and the "
                                  "turning points"
                                : "check: cause: the roots differ in size by " +
                                      six(std::round(std::log10(std::fabs(real.front()) / std::fabs(real.back())))) +
                                      " orders of magnitude, and the tool's search leaves the range of the doubles: " +
                                      where);
    return out;
  }
  if (printed.empty()) return out;
  std::vector<int> hits(roots.size(), 0);
  for (double p : printed) {
    const Root ref = nearest(roots, p);
    const std::size_t k = std::size_t(std::find(roots.begin(), roots.end(), ref) - roots.begin());
    ++hits[k];
    if (!visiblyOff(p, ref)) {
      out.push_back("check: the printed root " + six(p) + " agrees with the root " + show(ref) +
                    " to the 6 digits shown");
      continue;
    }
    out.push_back("check: the printed root " + six(p) + " is off by " + six(std::abs(Root(p) - ref)) +
                  " from the nearest root " + show(ref));
    const double value = cubicValue(p, a, b, c, d);
    if (std::fabs(value) <= 1e-8)
      out.push_back("check: cause: the iteration stops early: it ends once |p(x)| <= 1e-08, and p(" + six(p) +
                    ") = " + six(value) + " although the root is " + six(ref.real()) +
                    " (a small value of the polynomial need not mean a point near a root)");
  }
  // Roots the tool did not print: the real ones counted with multiplicity.
  const std::size_t distinctPrinted =
      printed.size() == 2 ? 3 : printed.size();  // a repeated root counts twice
  if (distinctPrinted != real.size())
    out.push_back("check: cause: the tool's classification reports " + std::to_string(distinctPrinted) +
                  " real root(s), counted with multiplicity; the polynomial has " +
                  std::to_string(real.size()));
  for (std::size_t k = 0; k < roots.size(); ++k)
    if (hits[k] > 1 && printed.size() == 3)
      out.push_back("check: cause: the iteration found another root: " + std::to_string(hits[k]) +
                    " printed roots lead to the root " + show(roots[k]));
  const std::size_t complexRoots = roots.size() - real.size();
  if (complexRoots)
    out.push_back("check: the tool prints real roots only; the complex pair above is not among its answers");
  return out;
}

}  // namespace check
