#include "proven/roots.h"

#include <acb_poly.h>

#include <algorithm>
#include <boost/math/tools/cubic_roots.hpp>
#include <boost/math/tools/roots.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <complex>
#include <utility>

namespace proven {

namespace {

// Each part known to 2^-70 of the root's size: a part that holds 0 (the real part of a
// purely imaginary root, which the finder cannot make exact) is known to that much of the
// other part.
bool sharp(acb_srcptr r) {
  mag_t size, bound;
  mag_init(size);
  mag_init(bound);
  acb_get_mag_lower(size, r);
  mag_mul_2exp_si(size, size, -70);
  const bool ok = !mag_is_zero(size) && mag_cmp(arb_radref(acb_realref(r)), size) <= 0 &&
                  mag_cmp(arb_radref(acb_imagref(r)), size) <= 0;
  mag_clear(size);
  mag_clear(bound);
  return ok;
}

using Wide = boost::multiprecision::cpp_bin_float_100;

// Starting points for the root finder where its own (points on a circle) do not converge:
// roots of sizes hundreds of orders of magnitude apart. The closed forms in a hundred
// digits, a real root of the cubic first and the quotient's pair after it, each taken from
// the side that loses no digit.
std::vector<std::complex<double>> guesses(const std::vector<double>& k) {
  std::vector<std::complex<double>> out;
  auto pairOf = [&](const Wide& w2, const Wide& w1, const Wide& w0) {
    const Wide det = w1 * w1 - 4 * w2 * w0;
    if (det >= 0) {
      const auto [r1, r2] = boost::math::tools::quadratic_roots(w2, w1, w0);
      out.emplace_back(double(r1));
      out.emplace_back(double(r2));
      return;
    }
    const double re = double(-w1 / (2 * w2)), im = double(sqrt(-det) / (2 * abs(w2)));
    out.emplace_back(re, im);
    out.emplace_back(re, -im);
  };
  if (k.size() == 3) {
    pairOf(k[0], k[1], k[2]);
    return out;
  }
  const Wide a = k[0], b = k[1], c = k[2], d = k[3];
  const std::array<Wide, 3> real = boost::math::tools::cubic_roots(a, b, c, d);
  const Wide r = isnan(real[0]) ? Wide(0) : real[0];
  out.emplace_back(double(r));
  if (abs(a * r * r * r) > abs(d) && r != 0) {
    const Wide q0 = -d / r, q1 = (q0 - c) / r;
    pairOf(a, q1, q0);
  } else {
    const Wide q1 = b + a * r, q0 = c + q1 * r;
    pairOf(a, q1, q0);
  }
  return out;
}

// The simple roots, isolated and validated at a precision raised until they are sharp.
std::optional<std::vector<Root>> isolated(const std::vector<double>& k) {
  const slong degree = slong(k.size()) - 1;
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
  acb_ptr initial = _acb_vec_init(degree);
  std::optional<std::vector<Root>> out;
  bool guessed = false;
  for (slong prec = 128; prec <= 8192 && !out; prec *= 2) {
    if (prec == 1024 && !guessed) {  // the circle's points do not converge: start from the closed forms
      const auto g = guesses(k);
      for (slong i = 0; i < degree; ++i) acb_set_d_d(initial + i, g[std::size_t(i)].real(), g[std::size_t(i)].imag());
      guessed = true;
      prec = 128;
    }
    if (acb_poly_find_roots(roots, p, guessed ? initial : nullptr, 0, prec) < degree) continue;
    if (!acb_poly_validate_real_roots(roots, p, prec)) continue;
    std::vector<Root> found;
    bool narrow = true;
    for (slong i = 0; i < degree && narrow; ++i) {
      acb_srcptr r = roots + i;
      narrow = sharp(r);
      Root root;
      acb_set(root.re.get(), r);
      arb_zero(acb_imagref(root.re.get()));
      if (!arb_contains_zero(acb_imagref(r))) arb_set(acb_realref(root.im.get()), acb_imagref(r));
      found.push_back(std::move(root));
    }
    if (narrow) out = std::move(found);
  }
  _acb_vec_clear(roots, degree);
  _acb_vec_clear(initial, degree);
  acb_poly_clear(p);
  return out;
}

// Is the discriminant exactly 0 (a multiple root)? In balls of the exact coefficients: the
// products of four doubles need at most 4 * 53 bits, so at 512 bits every sum is exact.
Ball discriminant(const std::vector<double>& k) {
  const Ball::Precision bits(512);
  if (k.size() == 3) return Ball(k[1]) * Ball(k[1]) - Ball(4.0) * Ball(k[0]) * Ball(k[2]);
  const Ball a = k[0], b = k[1], c = k[2], d = k[3];
  return Ball(18.0) * a * b * c * d - Ball(4.0) * b * b * b * d + b * b * c * c - Ball(4.0) * a * c * c * c -
         Ball(27.0) * a * a * d * d;
}

Root realRoot(const Ball& r) {
  Root out;
  out.re = r;
  return out;
}

// The multiple roots from their rational formulas, in balls at a high precision.
std::vector<Root> multiple(const std::vector<double>& k) {
  const Ball::Precision bits(512);
  std::vector<Root> out;
  if (k.size() == 2) {
    out.push_back(realRoot(-Ball(k[1]) / Ball(k[0])));
    return out;
  }
  if (k.size() == 3) {
    const Ball r = -Ball(k[1]) / (Ball(2.0) * Ball(k[0]));
    out.push_back(realRoot(r));
    out.push_back(realRoot(r));
    return out;
  }
  const Ball a = k[0], b = k[1], c = k[2], d = k[3];
  const Ball delta0 = b * b - Ball(3.0) * a * c;
  if (delta0.exact() && delta0.holdsZero()) {  // a triple root
    const Ball r = -b / (Ball(3.0) * a);
    for (int i = 0; i < 3; ++i) out.push_back(realRoot(r));
    return out;
  }
  const Ball twice = (Ball(9.0) * a * d - b * c) / (Ball(2.0) * delta0);
  const Ball simple = (Ball(4.0) * a * b * c - Ball(9.0) * a * a * d - b * b * b) / (a * delta0);
  out.push_back(realRoot(twice));
  out.push_back(realRoot(twice));
  out.push_back(realRoot(simple));
  return out;
}

bool before(const Root& x, const Root& y) {
  if (x.real() != y.real()) return x.real();
  if (arb_lt(x.re.real(), y.re.real())) return true;
  if (arb_gt(x.re.real(), y.re.real())) return false;
  if (x.re.mid() != y.re.mid()) return x.re.mid() < y.re.mid();
  return x.im.mid() > y.im.mid();
}

}  // namespace

std::optional<std::vector<Root>> polynomialRoots(const std::vector<double>& given) {
  std::vector<double> k = given;
  for (double c : k)
    if (!std::isfinite(c)) return std::nullopt;
  if (k.empty() || k.front() == 0) return std::nullopt;
  std::vector<Root> out;
  // A constant term of 0 is a root 0, divided out.
  while (k.size() > 1 && k.back() == 0) out.push_back(realRoot(Ball(0.0))), k.pop_back();
  if (k.size() > 1) {
    std::optional<std::vector<Root>> rest;
    if (k.size() == 2) {  // linear: its root from its formula
      rest = multiple(k);
    } else {
      const Ball disc = discriminant(k);
      rest = disc.exact() && disc.holdsZero() ? multiple(k) : isolated(k);
    }
    if (!rest) return std::nullopt;
    for (Root& r : *rest) out.push_back(std::move(r));
  }
  std::stable_sort(out.begin(), out.end(), before);
  return out;
}

std::optional<std::vector<double>> realRoots(double a, double b, double c, double d) {
  const auto roots = polynomialRoots({a, b, c, d});
  if (!roots) return std::nullopt;
  std::vector<double> out;
  for (const Root& r : *roots)
    if (r.real()) out.push_back(r.reDouble());
  return out;
}

}  // namespace proven
