// The running sum of a walk's weighted values, taken in order exactly as the plain loop
//
//     for (k = 0; k < n; ++k) sum = term(v[k]) * h + sum;    // term(v) = v, or |v|
//
// takes it, bit for bit, without waiting on every addition as that loop does (each
// addition needs the one before it, so the loop runs at the speed of one addition's
// latency per value). See ordered_sum.cpp for how.
//
// Two ways: orderedSum adds a run of values to a known sum. A walk shared by several threads
// also sums its pieces ahead: sumAhead, on any thread and before the sum that the piece
// follows is known, reduces a piece to a few numbers for the binade that sum is expected in;
// addAhead, in walk order, adds the piece from them when the sum turns out to lie in that
// binade with room for every partial sum, and says so; otherwise the piece is added by
// orderedSum.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Returns the sum after adding term(v[k]) * h for k = 0..n-1 to `sum`, in that order;
// term(v) = |v| when `absolute`, else v.
double orderedSum(double sum, const double* v, std::size_t n, double h, bool absolute);

// A piece of terms summed ahead for one binade [2^exponent, 2^(exponent + 1)) of the running
// sum's magnitude: each term rounded to that binade's spacing, as every sum of the binade
// rounds it, and those roundings added up as whole numbers of spacings, with bounds of the
// partial sums. Plain data: no constructor, so that arrays of pieces stay untouched until used.
struct PieceSum {
  static constexpr int kNoBinade = -100000;
  int exponent;             // kNoBinade: no binade (an expected sum of 0, tiny or not finite)
  bool usable;              // every term rounds alike in the whole binade (none is NaN, too
                            // large, or exactly halfway between two spacings)
  bool finite;              // every term is finite
  std::int64_t total;       // the sum of the roundings, in spacings
  std::int64_t rise, fall;  // every partial sum of them lies in [fall, rise]
  double estimate;          // about the sum of the terms
};

// The piece v[0..n-1] summed ahead for the binade of `expected`, the sum it will likely follow.
PieceSum sumAhead(double expected, const double* v, std::size_t n, double h, bool absolute);

// Adds the piece to `sum` from its summary, bit for bit as orderedSum would: true when the
// summary settles it (the sum lies in the piece's binade and no partial sum can leave it,
// or the sum is NaN or infinite and every term finite, which leaves it as it is); false,
// with `sum` untouched, when the piece must be added term by term.
bool addAhead(double& sum, const PieceSum& piece);

// Guesses of the running sum, for the threads that sum pieces ahead. A piece computed far
// ahead of the consumed sum (its threads got ahead while one piece came late) is guessed
// from the nearest piece behind it that is already computed: each piece notes where its
// guess and its own terms put the sum at its end, and how fast its terms grew the sum
// there (kept for the thread that computed it, which mostly computes the next piece too,
// and shared with the others). The consumer publishes the true sums. A guess is the sum
// at the nearest note behind the piece, carried on at that note's pace. Only a guess's
// binade matters: a wrong guess costs time (the piece is added term by term), never bits,
// so the notes need no locking (a note read while it is rewritten is at worst a wrong guess).
class SumTrend {
 public:
  // For a walk upward or not, by `step`.
  SumTrend(bool up, double step);
  // In walk order, after each piece: the sum after the point x.
  void publish(double x, double sum);
  // Any thread: the guess of the sum before the point x; the note of a piece from `first`
  // to `last` whose terms, `terms` in all, were added to the guess `guess`.
  double guess(double x) const;
  void note(double first, double last, double guess, double terms);

 private:
  static constexpr std::size_t kNotes = 64;
  struct Note {
    std::atomic<double> x{NAN}, sum{0}, pace{0};  // x NaN: no note yet
  };
  void write(Note& n, double x, double sum, double pace);
  const bool up_;
  const double step_;
  const std::uint64_t id_;  // tells this trend's notes kept by a thread from an earlier one's
  Note notes_[kNotes];
  Note last_;                       // the last true sum
  double lastX_ = 0, lastSum_ = 0;  // the publisher's own
  bool published_ = false;
};
