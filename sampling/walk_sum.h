// The sum of a function's weighted values over the points of a walk, taken in walk order
// exactly as the plain loop
//
//     for (double x = start; x <= end; x = x + step) sum = term(f(x)) * step + sum;
//
// (downward: x >= end, x = x - step) takes it, bit for bit, with the work shared by the
// cores: term(v) = |v| for an area, else v. Each piece of the walk (walk.h) is computed on
// any thread down to a few numbers, its terms summed ahead for the binade the running sum
// is expected in (ordered_sum.h); in walk order a piece then costs a few instructions.
// Where the summary does not settle a piece (the sum crosses into another binade there, or
// is near zero), its terms are added one by one: from values kept for it where its thread
// saw that coming (a few pieces' worth are kept at a time), else computed again.
//
// A domain pass can go along: outside(xs) counts the points of a piece outside the
// domain, and the walk ends at the piece where the count passes `tolerated`.
//
//   double sum;
//   const bool whole = walkSum({a, b, 1e-7, WalkDirection::up}, false, 1,
//       [&](const double* xs, double* v, std::size_t n) { f.values(xs, v, n); },
//       [&](std::span<const double> xs) { return countOutside(xs); }, sum);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "sampling/ordered_sum.h"
#include "sampling/walk.h"

// The values of a few pieces, kept from compute to consume for pieces that will likely be
// added term by term. take() on any thread: room for kWalkPiece values, or nullptr when all
// are taken; give() back once used.
class KeptValues {
 public:
  static constexpr std::size_t kMost = 64;  // pieces' worth: 1 MB
  double* take();
  void give(double* values);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<double[]>> made_;
  std::vector<double*> free_;
};

// Whether a piece summed ahead from this guess will likely not be settled by its summary:
// it is not, from the guess itself or from a sum a little off it.
bool likelyUnsettled(const PieceSum& piece, double guess);

// Returns false when the domain pass ended the walk (the sum is then that of the pieces
// before); sum is the sum taken. threads, batch: as orderedWalk's (0: chosen).
template <typename Values, typename Outside>
bool walkSum(const WalkRange& range, bool absolute, int tolerated, Values&& values, Outside&& outside,
             double& sum, unsigned threads = 0, std::size_t batch = 0) {
  const double h = range.step;
  struct Piece {
    int outside;  // points outside the domain
    PieceSum ahead;
    double* kept;  // its values, or nullptr
  };
  SumTrend trend(range.direction == WalkDirection::up, h);
  KeptValues kept;
  long ct = 0;
  double s = 0;
  orderedWalk<Piece>(
      range,
      [&](std::span<const double> xs, Piece& out) {
        out.outside = outside(xs);
        double v[kWalkPiece];
        values(xs.data(), v, xs.size());
        const double guess = trend.guess(xs.front());
        out.ahead = sumAhead(guess, v, xs.size(), h, absolute);
        trend.note(xs.front(), xs.back(), guess, out.ahead.estimate);
        out.kept = likelyUnsettled(out.ahead, guess) ? kept.take() : nullptr;
        if (out.kept) std::memcpy(out.kept, v, xs.size() * sizeof(double));
      },
      [&](const WalkPiece& piece, const Piece& in) {
        // The pass ends at the piece that holds the point one past the tolerated; the sum
        // of that piece is not taken.
        ct += in.outside;
        if (ct > tolerated) {
          if (in.kept) kept.give(in.kept);
          return false;
        }
        if (!addAhead(s, in.ahead)) {
          if (in.kept) {
            s = orderedSum(s, in.kept, piece.size(), h, absolute);
          } else {
            double xs[kWalkPiece], v[kWalkPiece];
            piece.fill(xs);
            values(xs, v, piece.size());
            s = orderedSum(s, v, piece.size(), h, absolute);
          }
        }
        if (in.kept) kept.give(in.kept);
        trend.publish(piece.back(), s);
        return true;
      },
      threads, batch);
  sum = s;
  return ct <= tolerated;
}
