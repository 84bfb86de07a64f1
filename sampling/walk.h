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
//     consume(piece, out)
// with the same `Out`, and the same points as a WalkPiece (below: their number and each
// point by its index, made when asked) or, for a consume that takes them so, as a
// std::span<const double> (made for it: that costs the consuming thread a little per point).
// consume returns false to end the walk: no later piece is consumed. The walk owns the
// `Out`s (reused). compute must write nothing but its `out`; keep running totals (sums,
// counts, minima) in consume, so that they are taken in walk order and are the same as the
// plain loop's. Neither may throw.
//
// Example, the sum of f(x) * h over an upward walk:
//
//     struct Values { double v[kWalkPiece]; };
//     double sum = 0;
//     orderedWalk<Values>({a, b, h, WalkDirection::up},
//         [&](std::span<const double> xs, Values& out) { f.values(xs.data(), out.v, xs.size()); },
//         [&](const WalkPiece& piece, const Values& out) {
//           sum = orderedSum(sum, out.v, piece.size(), h, false);  // ordered_sum.h: the loop
//           return true;                                           // sum = v * h + sum, in order
//         });
//
// (the sum over a walk keeps less than the values: walk_sum.h sums each piece ahead).
//
// The walk shares its pieces among threads only where that pays. The first pieces are
// timed on the calling thread; the cost of handing a batch of pieces from thread to thread
// is measured once per process (walk.cpp: a helper thread starts the threads and measures
// it while the first walk goes on alone); pieces go in batches big enough that handing one
// costs at most a few percent of its work, and the walk stays on the calling thread where
// even so the other cores would not give back what they cost. With one usable core, or a
// walk of a few pieces, everything runs on the calling thread.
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
#include <type_traits>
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

// One piece of a walk as consume sees it: its points, by index within the piece. Where the
// walk's points come from a grid, the walk keeps no copy of them: a point is made again
// when asked, bit for bit the one compute had.
class WalkPiece {
 public:
  WalkPiece(const double* xs, std::size_t n) : xs_(xs), n_(n), front_(xs[0]), back_(xs[n - 1]) {}
  // The points from the grid's index `first` on; its first and last point, as compute had them.
  WalkPiece(const WalkGrid& grid, std::uint64_t first, std::size_t n, double front, double back)
      : grid_(&grid), first_(first), n_(n), front_(front), back_(back) {}
  std::size_t size() const { return n_; }
  double operator[](std::size_t i) const { return xs_ ? xs_[i] : grid_->at(first_ + i); }
  double front() const { return front_; }
  double back() const { return back_; }
  // xs[i] = (*this)[i] for every point of the piece.
  void fill(double* xs) const;

 private:
  const double* xs_ = nullptr;
  const WalkGrid* grid_ = nullptr;
  std::uint64_t first_ = 0;
  std::size_t n_;
  double front_, back_;
};

// What the last walk shared by threads did, for the benchmarks: its plan and its measured
// costs. The process's last shared walk; all zero before one.
struct WalkReport {
  unsigned threads = 0;       // threads asked for
  std::size_t batch = 0;      // pieces per batch
  std::size_t tokens = 0;     // batches in flight at most
  std::uint64_t batches = 0;  // batches handed out
  std::uint64_t pieces = 0;   // pieces in the shared part
  double pieceSeconds = 0;    // the work of one piece (points and compute), timed at the start
  double handoffSeconds = 0;  // the measured cost of handing one batch on (once per process)
  double seconds = 0;         // the shared part, from start to end
  double workSeconds = 0;     // the time all threads spent computing pieces, summed
};
WalkReport lastWalkReport();

namespace walk_detail {

using Reserve = std::function<void(std::size_t slots)>;
using Compute = std::function<void(std::size_t slot, std::span<const double> xs)>;
using Consume = std::function<bool(std::size_t slot, const WalkPiece& piece)>;

struct Options {
  unsigned threads;   // how many threads share the work
  bool adaptive;      // the walk may stay on the calling thread where sharing does not pay
  std::size_t batch;  // pieces per batch; 0: chosen from the measured costs
};

// The walk over type-erased slots: reserve(slots) makes room for that many `Out`s (of
// outSize bytes each) before any compute, then compute(slot, xs) and consume(slot, piece)
// for slots below it. Returns the number of points consumed (in pieces consume accepted).
std::uint64_t walk(const WalkRange& range, const Options& options, const Reserve& reserve,
                   const Compute& compute, const Consume& consume, std::size_t outSize);

// The cost of handing one batch of pieces from thread to thread among this many threads,
// measured the first time it is asked for (then kept): seconds of thread time per batch.
double handoffSeconds(unsigned threads);

template <typename Out, typename Consume>
bool consumeAs(Consume& consume, const WalkPiece& piece, const Out& out, double* room) {
  if constexpr (std::is_invocable_v<Consume&, const WalkPiece&, const Out&>) {
    return consume(piece, out);
  } else {
    piece.fill(room);
    return consume(std::span<const double>(room, piece.size()), out);
  }
}

}  // namespace walk_detail

// Walks the range; returns the number of points in the pieces that consume accepted.
// threads: how many threads share the work; 0 (the default) is one per usable core, and
// then the walk shares only where that pays (see above). batch (for tests): pieces per
// batch, 0 to choose from the measured costs.
template <typename Out, typename Compute, typename Consume>
std::uint64_t orderedWalk(const WalkRange& range, Compute&& compute, Consume&& consume, unsigned threads = 0,
                          std::size_t batch = 0) {
  const walk_detail::Options options{threads == 0 ? usableCores() : threads, threads == 0, batch};
  std::unique_ptr<Out[]> outs;
  std::unique_ptr<double[]> room;  // the points made for a consume that takes a span
  if constexpr (!std::is_invocable_v<Consume&, const WalkPiece&, const Out&>)
    room.reset(new double[kWalkPiece]);
  return walk_detail::walk(
      range, options, [&](std::size_t slots) { outs.reset(new Out[slots]); },
      [&](std::size_t slot, std::span<const double> xs) { compute(xs, outs[slot]); },
      [&](std::size_t slot, const WalkPiece& piece) -> bool {
        return walk_detail::consumeAs<Out>(consume, piece, std::as_const(outs[slot]), room.get());
      },
      sizeof(Out));
}
