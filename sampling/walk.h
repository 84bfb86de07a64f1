// The ordered walk: the sample points of a range, made exactly as the plain loop
//
//     for (double x = start; x <= end; x = x + step) ...   // upward
//     for (double x = start; x >= end; x = x - step) ...   // downward
//
// makes them (repeated addition, never start + k * step; the first point is start itself,
// bit for bit, and the loop's own test decides where it stops), with the work per point
// spread over every core the process may run on and the results read in walk order.
//
// The walk goes by pieces of at most kWalkPiece points. For each piece it calls
//     compute(xs, out)
// with the piece's points and an `Out` of its own, on any thread and for several pieces
// at a time; then, piece after piece in walk order, one at a time (on any thread, each
// call finished before the next begins),
//     consume(xs, out)
// with the same points and the same `Out`. consume returns false to end the walk: no later
// piece is consumed. The walk owns the `Out`s (a few per thread, reused). compute must
// write nothing but its `out`; keep running totals (sums, counts, minima) in consume,
// so that they are taken in walk order and are the same as the plain loop's. Neither may
// throw.
//
// Example, the sum of f(x) * h over an upward walk:
//
//     struct Values { double v[kWalkPiece]; };
//     double sum = 0;
//     orderedWalk<Values>({a, b, h, WalkDirection::up},
//         [&](std::span<const double> xs, Values& out) { f.values(xs.data(), out.v, xs.size()); },
//         [&](std::span<const double> xs, const Values& out) {
//           sum = orderedSum(sum, out.v, xs.size(), h, false);  // ordered_sum.h: the loop
//           return true;                                         // sum = v * h + sum, in order
//         });
//
// With one usable core, or a walk of a few pieces, everything runs on the calling thread.
// While a long walk runs a progress line may show on standard error (progress.h).
// If a point plus the step gives the point itself (magnitudes of 2^30 and beyond for a
// step of 1e-7), the plain loop would never end: the walk ends after that point instead.
// Callers that must match the plain loop refuse such ranges before walking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

inline constexpr std::size_t kWalkPiece = 2048;  // points per piece of work

enum class WalkDirection { up, down };

// From start towards end by step (step > 0; WalkDirection::down subtracts it).
struct WalkRange {
  double start, end, step;
  WalkDirection direction;
};

// The points of a walk a piece at a time, on one thread. fill() writes up to `room` points
// and returns how many; 0 once the walk is over.
class WalkPoints {
 public:
  explicit WalkPoints(const WalkRange& range);
  std::size_t fill(double* xs, std::size_t room);
  bool over() const { return over_; }

 private:
  double x_, end_, step_;
  bool up_;
  bool byRuns_;
  bool over_ = false;
};

// The run of points from x when adding step (signed: negative walks down): within x's
// binade, strictly, the points x, x + step, ... are x + j * d with one d (see walk.cpp). d is
// 0 where they are not (zero, subnormal x, a step halfway between two doubles of the binade):
// there the points go one at a time.
struct Run {
  double d = 0;
  double below = 0, above = 0;  // the binade's ends on x's side of zero
  bool inside(double v) const { return v > below && v < above; }
};
Run runFrom(double x, double step);

// The points of a walk by their index, without making the ones before: the point with index
// k is the walk's k-th point (from 0), bit for bit. The walk's runs of points, laid end to end:
// within each, the points are x + j * d, so one is found by a search over the runs. Made only
// for walks that go by runs (made() tells); a range of up to 2^30 in size has some hundreds.
class WalkGrid {
 public:
  explicit WalkGrid(const WalkRange& range);
  bool made() const { return made_; }
  std::uint64_t size() const { return size_; }  // the number of points
  double at(std::uint64_t k) const;             // k < size()
  // xs[i] = at(k + i) for i < n (k + n <= size()).
  void fill(std::uint64_t k, double* xs, std::size_t n) const;

 private:
  struct Segment {
    std::uint64_t first;  // the index of its first point
    double x, d;          // its first point, and the distance between its points (0: one point)
  };
  std::vector<Segment> segments_;
  std::uint64_t size_ = 0;
  bool up_;
  bool made_ = false;
};

// The cores this process may run on (its affinity mask), at least 1.
unsigned usableCores();

namespace walk_detail {

// The walk over type-erased slots: compute(slot, xs) and consume(slot, xs) for slots
// 0..slots-1. Returns the number of points consumed (in pieces consume accepted).
// adaptive: the walk may stay on the calling thread where the work is too cheap to share.
std::uint64_t walk(const WalkRange& range, unsigned threads, bool adaptive, std::size_t slots,
                   const std::function<void(std::size_t slot, std::span<const double> xs)>& compute,
                   const std::function<bool(std::size_t slot, std::span<const double> xs)>& consume);

// How many pieces may be in flight with this many threads (each has an `Out`).
std::size_t slotsFor(unsigned threads);

}  // namespace walk_detail

// Walks the range; returns the number of points in the pieces that consume accepted.
// threads: how many threads share the work; 0 (the default) is one per usable core, and
// then a walk whose compute costs less than making and consuming its points stays on the
// calling thread (the first piece is timed to tell).
template <typename Out, typename Compute, typename Consume>
std::uint64_t orderedWalk(const WalkRange& range, Compute&& compute, Consume&& consume,
                          unsigned threads = 0) {
  const bool adaptive = threads == 0;
  if (adaptive) threads = usableCores();
  const std::size_t slots = walk_detail::slotsFor(threads);
  const std::unique_ptr<Out[]> outs(new Out[slots]);
  return walk_detail::walk(
      range, threads, adaptive, slots,
      [&](std::size_t slot, std::span<const double> xs) { compute(xs, outs[slot]); },
      [&](std::size_t slot, std::span<const double> xs) -> bool {
        return consume(xs, std::as_const(outs[slot]));
      });
}
