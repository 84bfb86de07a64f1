// The scan of a function over an upward walk for three numbers: the first point j where it is
// defined, and the least and greatest value of its defined points. The plain scan evaluates
// every point:
//
//     for (x = start; x <= end; x = x + step)      // the walk's points (walk.h)
//       if (defined(x)) { j = first such x; if (v > max) max = v; if (v < min) min = v; }
//
// This one gives the same three numbers, bit for bit, and evaluates mostly the points that
// can matter. It asks the function for bounds over a stretch of consecutive points (every
// value a defined point of the stretch can take, or the proof that none is defined):
//   - j: a stretch that no point is defined in is passed over; the rest is split down to
//     leaves, evaluated in walk order, until a defined point is found.
//   - the extremes: min and max start from the value at j and at points spread over the
//     range; then the stretches whose bounds could beat the current max are taken, the most
//     promising first, split, and evaluated at the leaves; the same for min. A stretch whose
//     bounds cannot beat them is passed over.
// The comparisons are the plain scan's strict ones. Among equal values (0 and -0) the one at
// the lowest index is kept, as the plain scan keeps the first; a stretch that could hold a
// zero before the one kept is taken. Bounds that may be infinite never let a stretch be
// passed over; NaN values are not defined points and do not count.
//
// Bounds cost an evaluation or so of the function each, and do not help a function that
// swings across its range at every point. The scan times its first evaluations, estimates
// what the plain scan on every usable core would cost, and gives up (unfinished) once it has
// spent a tenth of that, or a hundredth at a pace that would not settle the range sooner than
// the plain scan, but never within its first millisecond: the caller then makes the plain
// scan, at most about 1.1 times as slow in all, or a millisecond slower. Short walks are left
// to the plain scan at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "sampling/walk.h"

// What a function's bounds say of the points of a stretch [from, to].
struct StretchBounds {
  bool undefined = false;  // no point of the stretch is defined
  double lo = 0, hi = 0;   // otherwise every defined point's value lies in [lo, hi]
};

struct BoundedScanFunction {
  // For xs[k], k < n: the value v[k], and whether the point counts as defined apart from its
  // value (ok[k]); a point is defined when ok[k] holds and v[k] is finite.
  std::function<void(const double* xs, double* v, std::uint8_t* ok, std::size_t n)> values;
  std::function<StretchBounds(double from, double to)> bounds;
};

enum class ScanOutcome {
  found,       // j, min and max are set
  none,        // no point is defined
  stopped,     // goOn stopped the scan
  unfinished,  // left to the plain scan: too short, or bounds did not pay
};

struct ScanFound {
  double j = 0, min = 0, max = 0;
  std::uint64_t evaluated = 0;  // the points evaluated
};

// goOn, when given, is called now and then with the part of the range settled (0..1);
// returning false stops the scan. A progress line shows on standard error while a long scan
// runs (progress.h).
ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double done)>& goOn = nullptr);

// The same with the giving up decided by the caller: giveUp(seconds spent, estimate of the
// plain scan's seconds) is asked now and then (tests and benchmarks pass one that never
// gives up). The walks shorter than minPoints are unfinished at once.
ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double done)>& goOn,
                        const std::function<bool(double spent, double plain)>& giveUp,
                        std::uint64_t minPoints);
