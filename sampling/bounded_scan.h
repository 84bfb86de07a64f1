// The scan of a function over an upward walk for three numbers: the first point j where it is
// defined, and the least and greatest value of its defined points. The plain scan evaluates
// every point:
//
//     for (x = start; x <= end; x = x + step)      // the walk's points (walk.h)
//       if (defined(x)) { j = first such x; if (v > max) max = v; if (v < min) min = v; }
//
// plainScan makes it on every usable core (walk.h). boundedScan gives the same three numbers,
// bit for bit, and evaluates mostly the points that can matter. It asks the function for
// bounds over a stretch of consecutive points (every value a defined point of the stretch can
// take, or the proof that none is defined), and for the order of its values (rising or
// falling strictly from point to point, where that is proven):
//   - j: a stretch that no point is defined in is passed over; the rest is split, and the
//     small stretches evaluated, in walk order, until a defined point is found.
//   - the extremes: min and max start from the value at j and at points spread over the
//     range; then every stretch whose bounds could beat either is taken: a rising or falling
//     one has its extremes at its ends (its first and last defined points), a small one is
//     evaluated point by point, any other is split (one whose bounds are not finite about
//     where its ends' values point to a pole). A stretch whose bounds cannot beat them is
//     passed over. The stretches go in walk order, in parts of the range shared by the
//     usable cores; what one core finds lets the others pass over more.
// The comparisons are the plain scan's strict ones. Among equal values (0 and -0) the one at
// the lowest index is kept, as the plain scan keeps the first; a stretch that could hold a
// zero before the one kept is taken. Bounds that may be infinite never let a stretch be
// passed over; NaN values are not defined points and do not count.
//
// Bounds cost an evaluation or so of the function each, and do not help a function that
// swings across its range at every point. So each part of the range gets a budget: a tenth of
// what evaluating each of its points costs, at the cost measured as the scan starts (a batch
// of points evaluated together, as the plain scan evaluates them, on a core). A part whose
// bounds spend more has the rest of its stretches evaluated point by point, on the same core:
// a scan costs at most about 1.1 times the work of the plain scan, and no hand-off of points
// between threads. The other cores join once what is left would take longer than starting
// them.
//
// Memory stays small and fixed whatever the range: a few thousand points per core and a stack
// of stretches as deep as the splits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "sampling/walk.h"

// How the values of a stretch's points run, from point to point in walk order.
enum class StretchOrder { unknown, rising, falling };

// What a function's bounds say of the points of a stretch [from, to].
struct StretchBounds {
  bool undefined = false;  // no point of the stretch is defined
  double lo = 0, hi = 0;   // otherwise every defined point's value lies in [lo, hi]
  bool defined = false;    // every point of the stretch is defined
};

struct BoundedScanFunction {
  // For xs[k], k < n: the value v[k], and whether the point counts as defined apart from its
  // value (ok[k]); a point is defined when ok[k] holds and v[k] is finite.
  std::function<void(const double* xs, double* v, std::uint8_t* ok, std::size_t n)> values;
  std::function<StretchBounds(double from, double to)> bounds;
  // Optional: how the values of the defined points of [from, to] run when neighbouring points
  // are at least gap apart (rising: each strictly greater than the one before).
  std::function<StretchOrder(double from, double to, double gap)> order;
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

// The plain scan of every point, on every usable core (walk.h). goOn, when given, is called
// after each piece of the walk with the part of the range done (0..1); returning false stops
// the scan (stopped).
ScanOutcome plainScan(const WalkRange& range,
                      const std::function<void(const double* xs, double* v, std::uint8_t* ok, std::size_t n)>& values,
                      ScanFound& found, const std::function<bool(double done)>& goOn = nullptr);

// goOn, when given, is called now and then with the part of the range settled (0..1);
// returning false stops the scan. A progress line shows on standard error while a long scan
// runs (progress.h).
ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double done)>& goOn = nullptr);

// The scan's choices, for tests and benchmarks.
struct ScanTuning {
  // Asked now and then with the seconds spent: true ends the scan, unfinished.
  std::function<bool(double spent)> giveUp;
  // Of a part's cost of evaluating every point, what bounds may spend on it (0: evaluate
  // every point; infinity: never).
  double share = 0.1;
  std::uint64_t minPoints = 1u << 19;  // shorter walks are unfinished at once
  unsigned threads = 0;                // the cores to share the work; 0: every usable one
};
ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double done)>& goOn, const ScanTuning& tuning);

// The scan as the programs make it: by bounds (boundedScan), and the walks it leaves (short,
// downward, of points that do not go by runs) by plainScan.
ScanOutcome scanExtremes(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                         const std::function<bool(double done)>& goOn = nullptr);
ScanOutcome scanExtremes(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                         const std::function<bool(double done)>& goOn, const ScanTuning& tuning);
