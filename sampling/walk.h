// The ordered walk: the sample points of a range, made exactly as the plain loop
//
//     for (double x = start; x <= end; x = x + step) ...   // upward
//     for (double x = start; x >= end; x = x - step) ...   // downward
//
// makes them (repeated addition, never start + k * step; the loop's own test decides
// where it stops), with the work per point spread over both cores and the results read
// in walk order on the calling thread. Memory stays the same whatever the range.
//
// How it runs: the points are made in blocks of kWalkBlock, in order, by a worker thread
// (or by the calling thread when the worker is held up), up to kWalkSlots blocks ahead of
// the block being consumed. Each block is handed out in pieces to both threads, which call
//     compute(slot, xs, begin, end)
// for the points xs[begin..end) of the block. Then, block after block in walk order and
// always on the calling thread,
//     consume(slot, xs, n)
// reads the block's n points and whatever compute wrote for them; it returns false to
// end the walk (no later block is consumed). `slot` (0..kWalkSlots-1) names the storage
// the block's results go to: give compute and consume kWalkSlots arrays of kWalkBlock
// results each, and index them by slot. compute must write nothing else that another
// call may touch: keep running totals (sums, counts, minima) in consume only, so that
// they are taken in walk order and are the same as the plain loop's.
//
// Example, the sum of f(x) * h over an upward walk:
//
//     std::vector<double> values(kWalkSlots * kWalkBlock);
//     double sum = 0;
//     orderedWalk(a, b, h, WalkDirection::up,
//         [&](int slot, const double* xs, std::size_t begin, std::size_t end) {
//           f.values(xs + begin, &values[slot * kWalkBlock + begin], end - begin);
//         },
//         [&](int slot, const double*, std::size_t n) {
//           const double* v = &values[slot * kWalkBlock];
//           for (std::size_t k = 0; k < n; ++k) sum = v[k] * h + sum;
//           return true;
//         });
//
// A walk that fits in one block runs on the calling thread alone. While a long walk runs
// a progress line may show on standard error (progress.h); WalkOptions turns it off.
// If a point plus the step gives the point itself (magnitudes of 2^30 and beyond for a
// step of 1e-7), the plain loop would never end: the walk ends after that point instead.
// Callers that must match the plain loop refuse such ranges before walking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr std::size_t kWalkBlock = 8192;  // points per block
inline constexpr int kWalkSlots = 3;              // blocks in flight: made, computed, consumed

enum class WalkDirection { up, down };

struct WalkOptions {
  bool progress = true;  // show the progress line for long walks
};

using WalkCompute = std::function<void(int slot, const double* xs, std::size_t begin, std::size_t end)>;
using WalkConsume = std::function<bool(int slot, const double* xs, std::size_t n)>;

// Walks from start towards end by step (step > 0; WalkDirection::down subtracts it).
// Returns the number of points in the blocks that consume accepted (returned true for).
// A walk of more than one block starts one worker thread for its length (about 50 us).
std::uint64_t orderedWalk(double start, double end, double step, WalkDirection direction,
                          const WalkCompute& compute, const WalkConsume& consume,
                          WalkOptions options = {});

// The points of the same walk one block at a time, on the calling thread: for work that
// has nothing to spread over the cores. fill() writes up to kWalkBlock points and
// returns how many; 0 once the walk is over.
class WalkPoints {
 public:
  WalkPoints(double start, double end, double step, WalkDirection direction);
  std::size_t fill(double* xs);
  double next() const { return x_; }  // the point the walk would make next
  bool over() const { return over_; }

 private:
  double x_, end_, step_;
  bool up_;
  bool byRuns_;
  bool over_ = false;
};
