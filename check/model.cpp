/*
 * Judges a printed number against a true value known only as an interval. The judging functions
 * use a Reference's enclosure only when its kind is value. gapOf turns the printed number and the
 * enclosure into a signed range of errors; standing compares that range with the unit of the sixth
 * digit, and accounts compares it with a predicted error, so that firstAccounting picks a cause
 * that fits the measured gap.
 */
#include "check/model.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>

namespace check {

Reference Reference::made(Kind kind, Ball enclosure, std::string why, std::string method) {
  Reference r;
  r.kind = kind;
  r.enclosure = std::move(enclosure);
  r.why = std::move(why);
  r.method = std::move(method);
  return r;
}

// A finite ball whose value or radius has no writable digits becomes unknown. A ball that is not
// finite still passes as a value, so trusted, gapOf and standing each test finite() themselves.
Reference Reference::of(Ball enclosure, std::string method) {
  if (enclosure.finite() && (proven::decimal(enclosure).empty() || proven::decimal(enclosure.radiusBall()).empty()))
    return unknown("the value lies beyond 2^(2^40), where no digits can be written", std::move(method));
  return made(Kind::value, std::move(enclosure), "", std::move(method));
}
Reference Reference::noValue(std::string why, std::string method) {
  return made(Kind::none, Ball(), std::move(why), std::move(method));
}
Reference Reference::unknown(std::string why, std::string method) {
  return made(Kind::unknown, Ball(), std::move(why), std::move(method));
}

bool Reference::trusted() const {
  if (!hasValue() || !enclosure.finite()) return false;
  return enclosure.radiusAtMost(1e-12, 1e-12);
}

std::string Reference::shown() const {
  switch (kind) {
    case Kind::value: {
      // Where not one digit is certain (a bound the work limit left wide), the bounds
      // themselves, a little widened so that their six digits still hold the enclosure.
      // Where not two digits are certain and it is not trusted, the bounds say more: 0.69
      // known to within 0.06 would show as 1.
      std::string digits = proven::decimal(enclosure);
      std::size_t certain = 0;
      for (char c : digits.substr(0, digits.find('e')))  // the significant digits shown
        if (c >= '0' && c <= '9' && (certain > 0 || c != '0')) ++certain;
      // A shown 0 has no significant digit to count, so its radius alone decides.
      const bool few = digits == "0" ? !enclosure.radiusAtMost(1e-12, 0) : certain < 2 && !trusted();
      if (!few) return digits;
      const double lo = enclosure.lower(), hi = enclosure.upper();
      std::ostringstream out;
      out << "between " << lo - std::fabs(lo) * 1e-5 << " and " << hi + std::fabs(hi) * 1e-5;
      return out.str();
    }
    case Kind::none:
      return "none";
    case Kind::unknown:
      break;
  }
  return "unknown";
}

// The leading digit's power of ten, less five: 250 gives 2 - 5, so 0.001; 0.004 gives -3 - 5, so
// 1e-08.
double unitOfSixDigits(double printed) {
  if (printed == 0 || !std::isfinite(printed)) return 1e-05;
  return std::pow(10.0, std::floor(std::log10(std::fabs(printed))) - 5);
}

Gap gapOf(double printed, const Reference& ref) {
  Gap g;
  if (!std::isfinite(printed) || !ref.hasValue() || !ref.enclosure.finite()) {
    g.nearest = g.farthest = std::numeric_limits<double>::infinity();
    return g;
  }
  const Ball d = Ball(printed) - ref.enclosure;
  const double lo = d.lower(), hi = d.upper();
  if (lo <= 0 && hi >= 0) {
    g.nearest = 0;
    g.farthest = -lo > hi ? lo : hi;
  } else if (lo > 0) {
    g.nearest = lo, g.farthest = hi;
  } else {
    g.nearest = hi, g.farthest = lo;
  }
  return g;
}

Standing standing(double printed, const Reference& ref) {
  if (!ref.hasValue()) return Standing::unsure;
  if (!std::isfinite(printed)) return ref.enclosure.finite() ? Standing::off : Standing::unsure;
  if (!ref.enclosure.finite()) return Standing::unsure;
  if (ref.enclosure.exact() && ref.enclosure.contains(printed)) return Standing::reference;
  if (ref.enclosure.contains(printed)) return Standing::inside;
  const Gap g = gapOf(printed, ref);
  const double unit = unitOfSixDigits(printed);
  const double near = std::fabs(g.nearest), far = std::fabs(g.farthest);
  // Agreement needs the far end of the gap within the limit, and off needs even the near end
  // beyond it; a gap that straddles one unit is unsure. For 0.333333 against 1/3 the gap is
  // 3.3e-07 and the unit 1e-06, so it agrees to six digits.
  if (far <= unit / 2) return Standing::sixDigits;
  if (far <= unit) return Standing::oneUnit;
  if (near > unit) return Standing::off;
  return Standing::unsure;
}

bool accounts(double predicted, double gap) {
  // Opposite signs give a negative quotient, which the lower limit refuses.
  return gap != 0 && std::isfinite(predicted) && predicted / gap >= 0.5 && predicted / gap <= 2;
}

bool accounts(double predicted, const Gap& gap) {
  if (gap.holdsZero() || !std::isfinite(gap.farthest) || !std::isfinite(predicted)) return false;
  // Some value of the gap lies within a factor of 2 of the prediction.
  const double lo = std::min(std::fabs(gap.nearest), std::fabs(gap.farthest));
  // A gap known to lie between 2e-06 and 3e-06 accepts predictions from 1e-06 to 6e-06.
  const double hi = std::max(std::fabs(gap.nearest), std::fabs(gap.farthest));
  const bool sameSign = (predicted > 0) == (gap.nearest > 0);
  return sameSign && std::fabs(predicted) >= lo / 2 && std::fabs(predicted) <= 2 * hi;
}

// The order of the vector is the priority: a later prediction that fits better is not considered.
std::optional<Prediction> firstAccounting(const std::vector<Prediction>& predictions, const Gap& gap) {
  for (const Prediction& p : predictions)
    if (accounts(p.predicted, gap)) return p;
  return std::nullopt;
}

}  // namespace check
