// Numbers with a proven error bound: a thin type over Arb's complex balls (a midpoint and
// a radius, every operation's result enclosing the true one), so that the word table's
// generic rows and the reading of a function text run on it. A ball never rounds silently:
// where a value cannot be enclosed (a pole, a point outside a word's domain, a corner or an
// edge of the domain inside the ball) the result is not finite.
//
// The functions of the words are taken as analytic unless a scope says otherwise: the
// square root and the logarithms refuse a ball that touches their cut (0 and the negative
// numbers), the inverse trigonometric and hyperbolic functions one that touches theirs, and
// the modulus one that touches the imaginary axis. On a real point in the domain that
// changes nothing; on a complex ball it is what an integrator needs to bound a rule's
// error. Pointwise, over a real ball, each function encloses its values at every point of
// the ball, and its slope wherever it has one: the modulus of a ball that holds 0 is
// [0, max], its sign [-1, 1], or 1 (-1) where the ball lies on one side of 0 and touches it
// (there |a| is a, or -a, throughout).
#pragma once

#include <acb.h>

#include <string>
#include <utility>

#include "expression/reading.h"
#include "expression/words.h"

namespace proven {

class Ball {
 public:
  // The working precision in bits of every operation on this thread, and a scope that
  // sets it.
  static long& precision() {
    thread_local long bits = 128;
    return bits;
  }
  class Precision {
   public:
    explicit Precision(long bits) : old_(precision()) { precision() = bits; }
    ~Precision() { precision() = old_; }
    Precision(const Precision&) = delete;
    Precision& operator=(const Precision&) = delete;

   private:
    long old_;
  };

  // Whether the words' functions are taken as analytic (the default), or as the pointwise
  // real functions, whose enclosure over a ball may cross a corner or an edge.
  static bool& analyticWords() {
    thread_local bool on = true;
    return on;
  }
  class Pointwise {
   public:
    explicit Pointwise(bool pointwise) : old_(analyticWords()) { analyticWords() = !pointwise; }
    ~Pointwise() { analyticWords() = old_; }
    Pointwise(const Pointwise&) = delete;
    Pointwise& operator=(const Pointwise&) = delete;

   private:
    bool old_;
  };

  Ball() { acb_init(v_); }
  Ball(double d) {  // NOLINT(google-explicit-constructor): the rows write 1.0 / a
    acb_init(v_);
    acb_set_d(v_, d);
  }
  Ball(const Ball& o) {
    acb_init(v_);
    acb_set(v_, o.v_);
  }
  Ball(Ball&& o) noexcept {
    acb_init(v_);
    acb_swap(v_, o.v_);
  }
  Ball& operator=(const Ball& o) {
    acb_set(v_, o.v_);
    return *this;
  }
  Ball& operator=(Ball&& o) noexcept {
    acb_swap(v_, o.v_);
    return *this;
  }
  ~Ball() { acb_clear(v_); }

  acb_ptr get() { return v_; }
  acb_srcptr get() const { return v_; }
  arb_srcptr real() const { return acb_realref(v_); }

  // An enclosure was found: midpoint and radius finite.
  bool finite() const { return acb_is_finite(v_) != 0; }
  bool exact() const { return acb_is_exact(v_) != 0; }
  // Does the ball hold 0?
  bool holdsZero() const { return acb_contains_zero(v_) != 0; }
  // The ball's midpoint, as an exact ball, and the ball times 2^e (exact).
  Ball midpoint() const {
    Ball r;
    acb_get_mid(r.v_, v_);
    return r;
  }
  Ball scaled(long e) const {
    Ball r;
    acb_mul_2exp_si(r.v_, v_, e);
    return r;
  }
  static Ball pi() {
    Ball r;
    acb_const_pi(r.v_, precision());
    return r;
  }
  // ln |real part| as a double (the ball may lie far beyond the double's range); -inf at 0.
  double logMagnitude() const;
  // The real midpoint, rounded to the nearest double.
  double mid() const { return arf_get_d(arb_midref(acb_realref(v_)), ARF_RND_NEAR); }
  // An upper bound of the radius of the real part (infinite when not finite).
  double radius() const;
  // The radius of the real part as an exact ball (beyond the double's range too).
  Ball radiusBall() const;
  // Is the real part's radius at most `absolute`, or at most `relative` times the least
  // magnitude of its values?
  bool radiusAtMost(double absolute, double relative) const;
  // The real part's ends, rounded outward to doubles (-inf and inf when not finite).
  double lower() const;
  double upper() const;
  // The radius of the real part against the least magnitude of its values, rounded up: 0
  // for an exact ball, infinite for one that holds 0 or is not finite.
  double relativeRadius() const;
  // Is the real part's whole ball on the given side of v (strictly)?
  bool above(double v) const;
  bool below(double v) const;
  bool contains(double v) const;
  // The real ball [lo, hi] (ends taken exactly).
  static Ball between(double lo, double hi);
  // The union of two real balls.
  friend Ball hull(const Ball& a, const Ball& b);

  friend Ball operator+(const Ball& a, const Ball& b) { return make(a, b, acb_add); }
  friend Ball operator-(const Ball& a, const Ball& b) { return make(a, b, acb_sub); }
  // A ball times itself holds no negative number: x^2 of [-1, 1] is [0, 1].
  friend Ball operator*(const Ball& a, const Ball& b) { return &a == &b ? square(a) : make(a, b, acb_mul); }
  friend Ball operator/(const Ball& a, const Ball& b) { return make(a, b, acb_div); }
  friend Ball operator-(const Ball& a) {
    Ball r;
    acb_neg(r.v_, a.v_);
    return r;
  }

  // The standard functions, found by argument lookup from the word rows.
  friend Ball sin(const Ball& a) { return make(a, acb_sin); }
  friend Ball cos(const Ball& a) { return make(a, acb_cos); }
  friend Ball tan(const Ball& a) { return make(a, acb_tan); }
  friend Ball exp(const Ball& a) { return make(a, acb_exp); }
  // Pointwise, over a real ball, the real functions: not finite for a ball wholly outside
  // their domain; the square root of a ball that reaches below 0 encloses its values at
  // the points where it is defined (whoever evaluates it must tell whether that is all).
  friend Ball log(const Ball& a);
  friend Ball sqrt(const Ball& a);
  friend Ball fabs(const Ball& a);
  friend Ball log10(const Ball& a) { return log(a) / log(Ball(10.0)); }
  friend Ball log2(const Ball& a) { return log(a) / log(Ball(2.0)); }
  friend Ball sinh(const Ball& a) { return make(a, acb_sinh); }
  friend Ball cosh(const Ball& a) { return make(a, acb_cosh); }
  friend Ball tanh(const Ball& a) { return make(a, acb_tanh); }
  // The inverse functions and their cuts: asin, acos and atanh where 1 - a^2 is 0 or
  // negative (real a beyond -1 and 1), atan and asinh where 1 + a^2 is (a = iy, |y| >= 1),
  // acosh where a - 1 is (real a up to 1).
  friend Ball asin(const Ball& a) { return offCut(Ball(1.0) - a * a, a, acb_asin); }
  friend Ball acos(const Ball& a) { return offCut(Ball(1.0) - a * a, a, acb_acos); }
  friend Ball atanh(const Ball& a) { return offCut(Ball(1.0) - a * a, a, acb_atanh); }
  friend Ball atan(const Ball& a) { return offCut(Ball(1.0) + a * a, a, acb_atan); }
  friend Ball asinh(const Ball& a) { return offCut(Ball(1.0) + a * a, a, acb_asinh); }
  friend Ball acosh(const Ball& a) { return offCut(a - Ball(1.0), a, acb_acosh); }
  // The sign of the real part: 1 or -1; where the ball touches 0, not finite analytically,
  // and pointwise as above.
  friend Ball sign(const Ball& a);
  // a^d for a whole d >= 0: over a real ball from its ends, which a product of balls
  // overestimates (x * x * x of [0.1, 1] would hold 0).
  friend Ball wholePower(const Ball& a, int d);
  // a^b of the usual notation, a power that is not whole: real and analytic for a > 0;
  // pointwise, for a >= 0 touching 0 too, and for a < 0 only with a whole exponent.
  friend Ball pow(const Ball& a, const Ball& b);

 private:
  static Ball square(const Ball& a);
  // Does an operation take the complex function of Arb (an analytic scope, or a ball off the
  // real line), rather than the real function pointwise?
  bool complexOrAnalytic() const;
  template <class F>
  static Ball make(const Ball& a, const Ball& b, F f) {
    Ball r;
    f(r.v_, a.v_, b.v_, precision());
    return r;
  }
  template <class F>
  static Ball make(const Ball& a, F f) {
    Ball r;
    f(r.v_, a.v_, precision());
    return r;
  }
  // f(a), where taken as analytic only when `cut`, the function's argument on its cut,
  // touches no number of 0 or less: a square root's analytic form says so.
  template <class F>
  static Ball offCut(const Ball& cut, const Ball& a, F f) {
    if (analyticWords() && !sqrt(cut).finite()) return indeterminate();
    // Pointwise over a real ball, the real function: not finite where any of the ball lies
    // beyond the domain (whose values would be complex).
    if (!analyticWords() && arb_is_zero(acb_imagref(a.v_)) && !arb_is_nonnegative(cut.real())) return indeterminate();
    return make(a, f);
  }
  static Ball indeterminate() {
    Ball r;
    acb_indeterminate(r.v_);
    return r;
  }
  template <class F>
  static Ball analytic(const Ball& a, F f) {
    Ball r;
    f(r.v_, a.v_, analyticWords() ? 1 : 0, precision());
    return r;
  }

  acb_t v_;
};

// A value and its derivative, each a ball: the rules of calculus in ball arithmetic.
struct Jet {
  Ball v, d;
  Jet() = default;
  Jet(double c) : v(c), d(0.0) {}  // NOLINT(google-explicit-constructor): a constant
  Jet(Ball value, Ball slope) : v(std::move(value)), d(std::move(slope)) {}
  // The variable at x.
  static Jet variable(const Ball& x) { return {x, Ball(1.0)}; }

  friend Jet operator+(const Jet& a, const Jet& b) { return {a.v + b.v, a.d + b.d}; }
  friend Jet operator-(const Jet& a, const Jet& b) { return {a.v - b.v, a.d - b.d}; }
  friend Jet operator*(const Jet& a, const Jet& b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
  friend Jet operator/(const Jet& a, const Jet& b) {
    const Ball q = a.v / b.v;
    return {q, (a.d - q * b.d) / b.v};
  }
  friend Jet sin(const Jet& a) { return {sin(a.v), cos(a.v) * a.d}; }
  friend Jet cos(const Jet& a) { return {cos(a.v), -sin(a.v) * a.d}; }
  friend Jet tan(const Jet& a) {
    const Ball t = tan(a.v);
    return {t, (Ball(1.0) + t * t) * a.d};
  }
  friend Jet exp(const Jet& a) {
    const Ball e = exp(a.v);
    return {e, e * a.d};
  }
  friend Jet log(const Jet& a) { return {log(a.v), a.d / a.v}; }
  friend Jet sqrt(const Jet& a) {
    const Ball s = sqrt(a.v);
    return {s, a.d / (s + s)};
  }
  friend Jet fabs(const Jet& a) { return {fabs(a.v), sign(a.v) * a.d}; }
  friend Jet asin(const Jet& a) { return {asin(a.v), a.d / sqrt(Ball(1.0) - a.v * a.v)}; }
  friend Jet acos(const Jet& a) { return {acos(a.v), -(a.d / sqrt(Ball(1.0) - a.v * a.v))}; }
  friend Jet atan(const Jet& a) { return {atan(a.v), a.d / (Ball(1.0) + a.v * a.v)}; }
  friend Jet sinh(const Jet& a) { return {sinh(a.v), cosh(a.v) * a.d}; }
  friend Jet cosh(const Jet& a) { return {cosh(a.v), sinh(a.v) * a.d}; }
  friend Jet tanh(const Jet& a) {
    const Ball t = tanh(a.v);
    return {t, (Ball(1.0) - t * t) * a.d};
  }
  friend Jet asinh(const Jet& a) { return {asinh(a.v), a.d / sqrt(a.v * a.v + Ball(1.0))}; }
  friend Jet acosh(const Jet& a) { return {acosh(a.v), a.d / (sqrt(a.v - Ball(1.0)) * sqrt(a.v + Ball(1.0)))}; }
  friend Jet atanh(const Jet& a) { return {atanh(a.v), a.d / (Ball(1.0) - a.v * a.v)}; }
  friend Jet log10(const Jet& a) { return {log10(a.v), a.d / (a.v * log(Ball(10.0)))}; }
  friend Jet log2(const Jet& a) { return {log2(a.v), a.d / (a.v * log(Ball(2.0)))}; }
  // a^b = e^(b ln a): (a^b)' = a^b (b' ln a + b a'/a); with a constant exponent,
  // b a^(b-1) a', which holds at a = 0 too (for b > 1 it is 0 there).
  friend Jet pow(const Jet& a, const Jet& b) {
    const Ball p = pow(a.v, b.v);
    if (b.d.exact() && b.d.holdsZero()) return {p, b.v * pow(a.v, b.v - Ball(1.0)) * a.d};
    return {p, p * (b.d * log(a.v) + b.v * a.d / a.v)};
  }
};

// The real part's value as a decimal of at most `digits` significant digits, correctly
// rounded: every number in the ball rounds to it, at the finest decimal place at which
// they all round alike ("2.7182818284590452" for e, "9" for exactly 9, fewer digits where
// the ball straddles a rounding boundary); 0, never -0, where they all round to 0. Beyond
// the double's range too ("1.9700711140170469e+434"). Written as %.17g writes a double:
// an exponent below -4 or of 17 and more in the e-notation. "nan" for a ball that is not
// finite, "" for one beyond 2^(2^40), whose exponent is too large to write.
std::string decimal(const Ball& b, int digits = 17);

}  // namespace proven

// The functions that the word table takes from exprops on types other than double: in balls,
// Arb's, and over jets their rules above.
template <>
inline proven::Ball exprops::tanh<proven::Ball>(const proven::Ball& a) {
  return tanh(a);
}
template <>
inline proven::Jet exprops::tanh<proven::Jet>(const proven::Jet& a) {
  return tanh(a);
}
template <>
inline proven::Ball exprops::asinh<proven::Ball>(const proven::Ball& a) {
  return asinh(a);
}
template <>
inline proven::Jet exprops::asinh<proven::Jet>(const proven::Jet& a) {
  return asinh(a);
}
template <>
inline proven::Ball exprops::acosh<proven::Ball>(const proven::Ball& a) {
  return acosh(a);
}
template <>
inline proven::Jet exprops::acosh<proven::Jet>(const proven::Jet& a) {
  return acosh(a);
}
template <>
inline proven::Ball exprops::atanh<proven::Ball>(const proven::Ball& a) {
  return atanh(a);
}
template <>
inline proven::Jet exprops::atanh<proven::Jet>(const proven::Jet& a) {
  return atanh(a);
}
template <>
inline proven::Ball exprops::log10<proven::Ball>(const proven::Ball& a) {
  return log10(a);
}
template <>
inline proven::Jet exprops::log10<proven::Jet>(const proven::Jet& a) {
  return log10(a);
}
template <>
inline proven::Ball exprops::log2<proven::Ball>(const proven::Ball& a) {
  return log2(a);
}
template <>
inline proven::Jet exprops::log2<proven::Jet>(const proven::Jet& a) {
  return log2(a);
}

namespace reading {

template <>
struct Undefined<proven::Ball> {
  static bool test(const proven::Ball& b) { return !b.finite(); }
};
template <>
struct Undefined<proven::Jet> {
  static bool test(const proven::Jet& j) { return !j.v.finite(); }
};

// Over balls, the cotangent is cos/sin rather than 1/tan: the same function, but analytic
// where tan has its poles, so that an enclosure across pi/2 stays finite.
template <>
struct Arithmetic<proven::Ball> {
  using Ball = proven::Ball;
  static Ball word(std::size_t row, const Ball& a, int d) {
    if (row == words::kCotangent) return cos(a) / sin(a);
    if (row == words::kPower) return wholePower(a, d);
    if (row == words::kNegativePower) return Ball(1.0) / wholePower(a, d);
    return words::apply(row, a, d);
  }
  static Ball join(char op, const Ball& a, const Ball& b) {
    return op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '^' ? pow(a, b) : a / b;
  }
  // The usual notation's pi and e, exactly.
  static Ball named(char name) { return name == 'p' ? Ball::pi() : exp(Ball(1.0)); }
};

// Over the balls' value and slope: the words' generic rows and the operators, and pi and e
// exactly, as over the balls.
template <>
struct Arithmetic<proven::Jet> {
  using Jet = proven::Jet;
  static Jet word(std::size_t row, const Jet& a, int d) { return words::apply(row, a, d); }
  static Jet join(char op, const Jet& a, const Jet& b) {
    return op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '^' ? pow(a, b) : a / b;
  }
  static Jet named(char name) { return {Arithmetic<proven::Ball>::named(name), proven::Ball(0.0)}; }
};

}  // namespace reading
