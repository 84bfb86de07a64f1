// The work one check may do, counted so that its bound does not depend on the machine's
// speed or load. A unit is one word applied, or one term joined, in one evaluation of the
// function text over doubles (Reading::cost); an evaluation over the automatic-
// differentiation type costs kDualFactor times as much, and the other steps of a check are
// charged in the same units. The bench (bench_check) measures what the whole limit costs in
// time on this machine.
#pragma once

namespace check {

class Budget {
 public:
  // What an evaluation of the function text costs over the differentiation type, against
  // one over doubles: measured by bench_check on the costliest words.
  static constexpr long kDualFactor = 4;
  // And over the balls of the references, at 128 bits.
  static constexpr long kBallFactor = 40;

  explicit Budget(long units) : left_(units) {}
  // Takes the units; false when fewer were left (they are taken all the same).
  bool spend(long units) {
    left_ -= units;
    return left_ >= 0;
  }
  bool exhausted() const { return left_ <= 0; }
  long left() const { return left_ > 0 ? left_ : 0; }

 private:
  long left_;
};

// The whole limit of one integral check: about 10 to 15 ms of CPU on the machines we build on (see
// bench_check), whatever the text, the range and the choice.
inline constexpr long kIntegralUnits = 1'000'000;

}  // namespace check
