// What an evaluation of a function text in balls proves about the domain at its point (or
// over its ball): a word's argument wholly outside the word's domain, an argument exactly at
// a pole, or one that only touches a break value. An observer of the reading (reading.h):
// it sees each word's argument, each divisor and each power that is not whole, innermost
// first, and keeps the first fact of each kind.
#pragma once

#include <cstddef>
#include <string>

#include "expression/function.h"
#include "expression/words.h"
#include "proven/ball.h"

namespace check {

// A word as typed, its digit in place.
std::string wordName(std::size_t row, int digit);

struct DomainFacts {
  std::string outsideWhy;     // an argument wholly outside its word's domain
  std::string poleWhy;        // an argument exactly at a pole
  std::string touchWhy;       // an argument whose ball holds a break value
  bool partlyOutside = false;  // an argument's ball reaches outside its word's domain

  bool outside() const { return !outsideWhy.empty(); }
  bool pole() const { return !poleWhy.empty(); }
  bool decided() const { return outside() || pole(); }

  void word(std::size_t row, int digit, const proven::Ball& a);
  void word(std::size_t row, int digit, const proven::Jet& a) { word(row, digit, a.v); }
  void divisor(const proven::Ball& b);
  void divisor(const proven::Jet& b) { divisor(b.v); }
  void power(const proven::Ball& base, const proven::Ball& exponent);
  void power(const proven::Jet& base, const proven::Jet& exponent) { power(base.v, exponent.v); }

 private:
  void note(std::string& slot, const std::string& why) {
    if (slot.empty() && outsideWhy.empty() && poleWhy.empty()) slot = why;
  }
};

// The facts of the function's value at x in balls, pointwise.
DomainFacts factsAt(const Function& f, const proven::Ball& x);

// A text whose value is not a number wherever it is read ("sin(x": its term meets no word):
// in doubles and in balls alike, at points that share nothing but being points.
bool nanEverywhere(const Function& f);

}  // namespace check
