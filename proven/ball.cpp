#include "proven/ball.h"

#include <flint/fmpz.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace proven {

double Ball::radius() const {
  if (!finite()) return std::numeric_limits<double>::infinity();
  return mag_get_d(arb_radref(acb_realref(v_)));
}

Ball Ball::radiusBall() const {
  Ball r;
  if (!finite()) {
    acb_indeterminate(r.v_);
    return r;
  }
  arf_set_mag(arb_midref(acb_realref(r.v_)), arb_radref(real()));
  return r;
}

bool Ball::radiusAtMost(double absolute, double relative) const {
  if (!finite()) return false;
  mag_t limit, least;
  mag_init(limit);
  mag_init(least);
  mag_set_d_lower(limit, absolute);
  bool ok = mag_cmp(arb_radref(real()), limit) <= 0;
  if (!ok) {
    arb_get_mag_lower(least, real());
    mag_set_d_lower(limit, relative);
    mag_mul_lower(least, least, limit);
    ok = mag_cmp(arb_radref(real()), least) <= 0;
  }
  mag_clear(limit);
  mag_clear(least);
  return ok;
}

namespace {

double bound(arb_srcptr x, bool upper) {
  if (!arb_is_finite(x)) return upper ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  arf_t e;
  arf_init(e);
  if (upper)
    arb_get_ubound_arf(e, x, 64);
  else
    arb_get_lbound_arf(e, x, 64);
  const double d = arf_get_d(e, upper ? ARF_RND_CEIL : ARF_RND_FLOOR);
  arf_clear(e);
  return d;
}

}  // namespace

double Ball::lower() const { return bound(real(), false); }
double Ball::upper() const { return bound(real(), true); }

double Ball::relativeRadius() const {
  if (!finite() || arb_contains_zero(real())) return exact() && finite() ? 0 : std::numeric_limits<double>::infinity();
  if (arb_is_exact(real())) return 0;
  mag_t least;
  mag_init(least);
  arb_get_mag_lower(least, real());
  mag_t q;
  mag_init(q);
  mag_div(q, arb_radref(real()), least);
  const double r = mag_get_d(q);
  mag_clear(q);
  mag_clear(least);
  return r;
}

namespace {

// Which side of v the real part lies on, wholly: 1 above, -1 below, 0 neither.
int sideOf(arb_srcptr x, double v, long prec) {
  arb_t d;
  arb_init(d);
  arb_set_d(d, v);
  arb_sub(d, x, d, prec);
  const int out = arb_is_positive(d) ? 1 : arb_is_negative(d) ? -1 : 0;
  arb_clear(d);
  return out;
}

}  // namespace

bool Ball::above(double v) const { return sideOf(real(), v, precision()) > 0; }
bool Ball::below(double v) const { return sideOf(real(), v, precision()) < 0; }

bool Ball::contains(double v) const {
  arf_t a;
  arf_init(a);
  arf_set_d(a, v);
  const bool out = arb_contains_arf(real(), a) != 0;
  arf_clear(a);
  return out;
}

Ball Ball::between(double lo, double hi) {
  // The midpoint exactly, and the half width rounded up: exact where it is a power of 2
  // times a short mantissa (as [0, 2^-k] is), so that the ball does not reach past its ends.
  Ball r;
  arf_t a, b, m, w;
  arf_init(a);
  arf_init(b);
  arf_init(m);
  arf_init(w);
  arf_set_d(a, lo);
  arf_set_d(b, hi);
  arf_add(m, a, b, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul_2exp_si(m, m, -1);
  arf_sub(w, b, a, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul_2exp_si(w, w, -1);
  arf_set(arb_midref(acb_realref(r.v_)), m);
  if (arf_is_zero(w))
    mag_zero(arb_radref(acb_realref(r.v_)));
  else if (arf_bits(w) == 1)  // a power of 2: exact
    mag_set_ui_2exp_si(arb_radref(acb_realref(r.v_)), 1, arf_abs_bound_lt_2exp_si(w) - 1);
  else
    arf_get_mag(arb_radref(acb_realref(r.v_)), w);
  arf_clear(a);
  arf_clear(b);
  arf_clear(m);
  arf_clear(w);
  return r;
}

Ball hull(const Ball& a, const Ball& b) {
  Ball r;
  arb_union(acb_realref(r.v_), a.real(), b.real(), Ball::precision());
  arb_union(acb_imagref(r.v_), acb_imagref(a.v_), acb_imagref(b.v_), Ball::precision());
  return r;
}

Ball Ball::square(const Ball& a) {
  Ball r;
  acb_sqr(r.v_, a.v_, precision());
  if (arb_is_zero(acb_imagref(a.v_)) && !arb_is_nonnegative(acb_realref(r.v_)))
    arb_nonnegative_part(acb_realref(r.v_), acb_realref(r.v_));
  return r;
}

Ball wholePower(const Ball& a, int d) {
  Ball r;
  if (!arb_is_zero(acb_imagref(a.v_)) || !a.finite() || d < 2) {
    acb_pow_ui(r.v_, a.v_, ulong(d), Ball::precision());
    return r;
  }
  // The ends' powers; an even power of a ball that holds 0 reaches down to 0.
  const long prec = Ball::precision();
  arf_t lo, hi;
  arf_init(lo);
  arf_init(hi);
  arb_get_lbound_arf(lo, a.real(), prec);
  arb_get_ubound_arf(hi, a.real(), prec);
  arb_t l, h;
  arb_init(l);
  arb_init(h);
  arb_set_arf(l, lo);
  arb_set_arf(h, hi);
  arb_pow_ui(l, l, ulong(d), prec);
  arb_pow_ui(h, h, ulong(d), prec);
  arb_union(acb_realref(r.v_), l, h, prec);
  if (d % 2 == 0 && arb_contains_zero(a.real())) {
    arb_t zero;
    arb_init(zero);
    arb_union(acb_realref(r.v_), acb_realref(r.v_), zero, prec);
    arb_nonnegative_part(acb_realref(r.v_), acb_realref(r.v_));
    arb_clear(zero);
  }
  if (arb_is_exact(a.real())) acb_pow_ui(r.v_, a.v_, ulong(d), prec);  // a point: as exact as it can be
  arb_clear(l);
  arb_clear(h);
  arf_clear(lo);
  arf_clear(hi);
  return r;
}

bool Ball::complexOrAnalytic() const { return analyticWords() || !arb_is_zero(acb_imagref(v_)); }

Ball log(const Ball& a) {
  if (a.complexOrAnalytic()) return Ball::analytic(a, acb_log_analytic);
  Ball r;
  arb_log(acb_realref(r.v_), a.real(), Ball::precision());  // not finite unless a > 0
  return r;
}

Ball sqrt(const Ball& a) {
  if (a.complexOrAnalytic()) return Ball::analytic(a, acb_sqrt_analytic);
  Ball r;
  if (arb_is_negative(a.real()))
    acb_indeterminate(r.v_);
  else
    arb_sqrtpos(acb_realref(r.v_), a.real(), Ball::precision());
  return r;
}

Ball fabs(const Ball& a) {
  Ball r;
  acb_real_abs(r.v_, a.v_, Ball::analyticWords() ? 1 : 0, Ball::precision());
  if (!Ball::analyticWords() && arb_is_zero(acb_imagref(a.v_))) {
    arb_abs(acb_realref(r.v_), a.real());
    if (!arb_is_nonnegative(acb_realref(r.v_))) arb_nonnegative_part(acb_realref(r.v_), acb_realref(r.v_));
  }
  return r;
}

Ball sign(const Ball& a) {
  Ball r;
  if (Ball::analyticWords() || !arb_is_zero(acb_imagref(a.v_))) {
    acb_real_sgn(r.v_, a.v_, Ball::analyticWords() ? 1 : 0, Ball::precision());
    return r;
  }
  if (arb_is_positive(a.real()) || (arb_is_nonnegative(a.real()) && !arb_is_zero(a.real())))
    acb_one(r.v_);
  else if (arb_is_negative(a.real()) || (arb_is_nonpositive(a.real()) && !arb_is_zero(a.real())))
    acb_set_si(r.v_, -1);
  else
    arb_zero_pm_one(acb_realref(r.v_));
  return r;
}

Ball pow(const Ball& a, const Ball& b) {
  Ball r;
  if (Ball::analyticWords() || !arb_is_zero(acb_imagref(a.v_)) || !arb_is_zero(acb_imagref(b.v_)) ||
      arb_is_positive(a.real())) {
    acb_pow_analytic(r.v_, a.v_, b.v_, Ball::analyticWords() ? 1 : 0, Ball::precision());
    return r;
  }
  arb_srcptr x = a.real(), y = b.real();
  const long prec = Ball::precision();
  if (arb_is_nonnegative(x)) {
    // Pointwise over [0, hi]: 0^y is 0 for y > 0 and 1 for y = 0; x^y is monotone in x.
    if (arb_is_zero(y)) {
      acb_one(r.v_);
    } else if (arb_is_zero(x) && arb_is_positive(y)) {
      acb_zero(r.v_);
    } else if (arb_is_nonnegative(y)) {
      // x^y <= hi^y for x in [0, hi] and y >= 0 (x^0 = 1 = hi^0): [0, hi^y] over y's ball,
      // an exponent that reaches 0 (x^x near 0) included.
      arf_t u;
      arf_init(u);
      arb_get_ubound_arf(u, x, prec);
      arb_t top, zero;
      arb_init(top);
      arb_init(zero);
      arb_set_arf(top, u);
      arb_pow(top, top, y, prec);
      arb_union(acb_realref(r.v_), top, zero, prec);
      arb_nonnegative_part(acb_realref(r.v_), acb_realref(r.v_));
      arb_clear(zero);
      arb_clear(top);
      arf_clear(u);
    } else {
      acb_indeterminate(r.v_);
    }
    return r;
  }
  // A negative base: real only for a whole exponent.
  if (arb_is_exact(y) && arf_is_int(arb_midref(y)) && arf_cmpabs_2exp_si(arb_midref(y), 30) < 0) {
    acb_pow_si(r.v_, a.v_, arf_get_si(arb_midref(y), ARF_RND_DOWN), prec);
    return r;
  }
  acb_indeterminate(r.v_);
  return r;
}

double Ball::logMagnitude() const {
  arb_t a;
  arb_init(a);
  arb_abs(a, acb_realref(v_));
  double out = -std::numeric_limits<double>::infinity();
  if (!arb_is_zero(a)) {
    arb_log(a, a, precision());
    out = arf_get_d(arb_midref(a), ARF_RND_NEAR);
  }
  arb_clear(a);
  return out;
}

namespace {

// An exact finite binary number as a decimal: sign, digits of the integer N (no leading
// zero; "0" for zero) and the place p of its last digit: the number is N * 10^p.
struct Exact {
  bool negative = false;
  std::string digits;
  long place = 0;
};

Exact exactDecimal(const arf_t x, long place) {
  Exact out;
  out.negative = arf_sgn(x) < 0;
  // Far below the places rounded at (the ball scaled to about 10^(digits + 2)): 0 at each.
  if (arf_cmpabs_2exp_si(x, -64) < 0) {
    out.digits.assign(1, '0');
    out.place = place;
    return out;
  }
  fmpz_t m, e, t;
  fmpz_init(m);
  fmpz_init(e);
  fmpz_init(t);
  arf_get_fmpz_2exp(m, e, x);
  fmpz_abs(m, m);
  const long shift = fmpz_get_si(e);
  // x = m 2^shift = m 5^-shift 10^shift when shift < 0.
  if (shift >= 0) {
    fmpz_mul_2exp(m, m, ulong(shift));
    out.place = 0;
  } else {
    fmpz_set_ui(t, 5);
    fmpz_pow_ui(t, t, ulong(-shift));
    fmpz_mul(m, m, t);
    out.place = shift;
  }
  char* s = fmpz_get_str(nullptr, 10, m);
  out.digits = s;
  flint_free(s);
  out.place += place;
  fmpz_clear(m);
  fmpz_clear(e);
  fmpz_clear(t);
  return out;
}

// The integer nearest to |x| / 10^place (ties to even), as its digits.
std::string roundedAt(const Exact& x, long place) {
  const long drop = place - x.place;
  if (drop <= 0) return x.digits == "0" ? "0" : x.digits + std::string(std::size_t(-drop), '0');
  const long n = long(x.digits.size());
  if (drop > n) return "0";  // below half a unit: the first dropped digit is a leading 0
  std::string kept = x.digits.substr(0, std::size_t(n - drop));
  const char first = x.digits[std::size_t(n - drop)];
  const bool restZero = x.digits.find_first_not_of('0', std::size_t(n - drop + 1)) == std::string::npos;
  const bool odd = !kept.empty() && (kept.back() - '0') % 2 == 1;
  const bool up = first > '5' || (first == '5' && (!restZero || odd));
  if (kept.empty()) kept.assign(1, '0');
  if (up) {
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
    if (i < 0)
      kept = std::string(1, '1').append(kept);
    else
      ++kept[std::size_t(i)];
  }
  const std::size_t nz = kept.find_first_not_of('0');
  return nz == std::string::npos ? "0" : kept.substr(nz);
}

// N * 10^place as %.17g writes a double: trailing zeros dropped.
std::string written(bool negative, std::string n, long place) {
  if (n == "0") return "0";
  // Rounded at the tens or above, the zeros would read as digits: the e-notation shows
  // only those known.
  const bool coarse = place > 0;
  while (n.size() > 1 && n.back() == '0') n.pop_back(), ++place;
  const long exponent = long(n.size()) - 1 + place;  // of the first digit
  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= 17 || coarse) {
    out.push_back(n[0]);
    if (n.size() > 1) out.append(1, '.').append(n, 1, std::string::npos);
    char e[24];
    std::snprintf(e, sizeof e, "e%c%02ld", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return out + e;
  }
  if (exponent < 0) return out + "0." + std::string(std::size_t(-exponent - 1), '0') + n;
  if (place >= 0) return out + n + std::string(std::size_t(place), '0');
  const std::size_t whole = std::size_t(exponent + 1);
  return out + n.substr(0, whole) + "." + n.substr(whole);
}

}  // namespace

std::string decimal(const Ball& b, int digits) {
  if (!b.finite()) return "nan";
  arb_srcptr x = b.real();
  if (arb_is_zero(x)) return "0";
  // The decimal exponent of the largest magnitude, near enough: within one of the truth.
  arf_t top;
  arf_init(top);
  arb_get_abs_ubound_arf(top, x, 64);
  fmpz_t bound;
  fmpz_init(bound);
  arf_abs_bound_lt_2exp_fmpz(bound, top);
  arf_clear(top);
  // Beyond 2^(2^40) (e^(e^400)) the exponent itself is too large to write: no digits.
  const bool writable = fmpz_bits(bound) <= 40;
  const double log10top = writable ? double(fmpz_get_si(bound)) * std::log10(2.0) : 0;
  fmpz_clear(bound);
  if (!writable) return "";
  const long e10 = long(std::floor(log10top));
  // The ball scaled by 10^(digits + 2 - e10), enclosed at a precision that keeps far more
  // digits than are printed: its ends are exact binary numbers, written exactly.
  const long shift = digits + 2 - e10;
  const long prec = 128 + 4 * digits;
  arb_t y, ten;
  arb_init(y);
  arb_init(ten);
  arb_ui_pow_ui(ten, 10, ulong(shift < 0 ? -shift : shift), prec);
  if (shift >= 0)
    arb_mul(y, x, ten, prec);
  else
    arb_div(y, x, ten, prec);
  arf_t lo, hi;
  arf_init(lo);
  arf_init(hi);
  arb_get_lbound_arf(lo, y, prec);
  arb_get_ubound_arf(hi, y, prec);
  const Exact l = exactDecimal(lo, -shift), h = exactDecimal(hi, -shift);
  arf_clear(lo);
  arf_clear(hi);
  arb_clear(y);
  arb_clear(ten);
  // The finest place with at most `digits` significant digits at which both ends round alike.
  // The largest magnitude has its first digit at 10^e10 or 10^(e10 - 1).
  std::string out = "0";
  for (long place = e10 - digits; place <= e10 + 2; ++place) {
    const std::string rl = roundedAt(l, place), rh = roundedAt(h, place);
    const bool zl = rl == "0", zh = rh == "0";
    if (rl != rh || (l.negative != h.negative && !(zl && zh))) continue;
    // Significant digits: a carry or the estimate may give one too many at the finest place.
    if (!zl && long(rl.size()) > digits) continue;
    out = written(l.negative && !zl, rl, place);
    break;
  }
  return out;
}

}  // namespace proven
