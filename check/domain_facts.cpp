/*
 * Turns the balls met while a function text is read into sentences about its domain. The reading
 * calls word, divisor and power as it goes, and each compares its argument with the break values
 * of the rule at hand. All three report through note, which takes nothing more once an outside or
 * pole fact is held, while an earlier touch does not stop a later proof. factsAt runs such a
 * reading at one place; nanEverywhere only samples values.
 */
#include "check/domain_facts.h"

#include <cmath>

namespace check {

using proven::Ball;

std::string wordName(std::size_t row, int digit) {
  // The usual notation's functions have no text of the language: their first name.
  if (words::kWords[row].text.empty()) {
    // Names are separated by spaces; with a single name find gives npos and substr takes it whole.
    const std::string_view names = words::kWords[row].names;
    return std::string(names.substr(0, names.find(' '))) + "(";
  }
  std::string word(words::kWords[row].text);
  const std::size_t at = word.find('#');
  // Holds for a digit from 0 to 9 only, since it becomes one character.
  if (at != std::string::npos) word[at] = char('0' + digit);
  return word;
}

namespace {

// A ball that merely straddles 0 fails here, so it can count as a touch but never as a pole.
bool exactZero(const Ball& v) { return v.exact() && v.holdsZero(); }

}  // namespace

void DomainFacts::word(std::size_t row, int digit, const Ball& a) {
  // A ball without finite bounds proves nothing about this word.
  if (!a.finite()) return;
  const std::string named = wordName(row, digit);
  const std::string shown = " (" + proven::decimal(a, 6) + ")";
  const bool negativePart = a.lower() < 0;
  switch (words::kWords[row].rule) {
    case words::Rule::Negative:  // sr(
      if (a.below(0)) note(outsideWhy, "the argument of " + named + " is negative" + shown);
      else if (negativePart) partlyOutside = true, note(touchWhy, "the argument of " + named + " may be 0 or below");
      break;
    case words::Rule::NonPositive:  // log(
      if (a.below(0)) note(outsideWhy, "the argument of " + named + " is negative" + shown);
      else if (exactZero(a)) note(poleWhy, named + " of 0");
      else if (a.holdsZero()) partlyOutside = negativePart, note(touchWhy, "the argument of " + named + " may be 0");
      break;
    case words::Rule::Zero:  // ^_d(, whose pole is at 0 for d > 0
      if (row == words::kNegativePower && digit == 0) break;
      if (exactZero(a)) note(poleWhy, named + " of 0");
      else if (a.holdsZero()) note(touchWhy, "the argument of " + named + " may be 0");
      break;
    case words::Rule::Even:  // csc(, cot(: a pole at 0
      // Only 0 is tested: the other multiples of pi are irrational, so no exact ball can lie on
      // one.
      if (exactZero(a)) note(poleWhy, named + " of 0");
      break;
    case words::Rule::BeyondOne:  // asin, acos: defined up to -1 and 1
      if (a.below(-1) || a.above(1)) note(outsideWhy, "the argument of " + named + " lies beyond -1 or 1" + shown);
      else if (a.lower() < -1 || a.upper() > 1) partlyOutside = true, note(touchWhy, "the argument of " + named + " may lie beyond -1 or 1");
      break;
    case words::Rule::FromOne:  // atanh: poles at -1 and 1
      // The order matters: 1.5 is outside, exactly 1 is a pole, and a ball from 0.9 to 1.1 only
      // touches.
      if (a.below(-1) || a.above(1)) note(outsideWhy, "the argument of " + named + " lies beyond -1 or 1" + shown);
      else if ((a.exact() && (a.contains(1) || a.contains(-1)))) note(poleWhy, named + " of " + proven::decimal(a, 6));
      else if (a.lower() <= -1 || a.upper() >= 1) partlyOutside = true, note(touchWhy, "the argument of " + named + " may be -1 or 1");
      break;
    case words::Rule::BelowOne:  // acosh: defined from 1
      if (a.below(1)) note(outsideWhy, "the argument of " + named + " is below 1" + shown);
      else if (a.lower() < 1) partlyOutside = true, note(touchWhy, "the argument of " + named + " may be below 1");
      break;
    case words::Rule::Odd:
    case words::Rule::None:
      break;
  }
}

void DomainFacts::divisor(const Ball& b) {
  if (!b.finite()) return;
  // The numerator is not seen here, so 1/0 and 0/0 are both filed as outside, not as a pole.
  if (exactZero(b)) note(outsideWhy, "a division by 0");
  else if (b.holdsZero()) note(touchWhy, "a divisor may be 0");
}

void DomainFacts::power(const Ball& base, const Ball& exponent) {
  if (!base.finite() || !exponent.finite()) return;
  // A whole exponent must be exact: (-8)^3 returns without a note, while an exponent enclosing 1/3
  // makes the base -8 outside.
  const bool whole = exponent.exact() && exponent.mid() == std::trunc(exponent.mid());
  if (whole) return;
  if (base.below(0)) note(outsideWhy, "a power that is not whole of a negative number (" + proven::decimal(base, 6) + ")");
  else if (exactZero(base) && exponent.below(0)) note(poleWhy, "0 to a negative power");
  else if (base.lower() < 0) partlyOutside = true, note(touchWhy, "the base of a power may be 0 or below");
}

DomainFacts factsAt(const Function& f, const Ball& x) {
  // Must stay alive during the call below, whose value is dropped because the facts are its
  // result.
  const Ball::Pointwise pointwise(true);
  DomainFacts facts;
  f(x, facts);
  return facts;
}

bool nanEverywhere(const Function& f) {
  for (double x : {0.5, -1.25, 3.0, 1e-3}) {
    // One number at one point settles it: the logarithm of -x is nan at 0.5 but finite at -1.25,
    // so the answer is false.
    if (!std::isnan(f.value(x))) return false;
    const Ball::Precision scope(128);
    const Ball::Pointwise pointwise(true);
    if (f(Ball(x)).finite()) return false;
  }
  return true;
}

}  // namespace check
