#include "sampling/bounded_scan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <queue>
#include <unordered_set>
#include <vector>

#include "sampling/progress.h"

namespace {

constexpr std::size_t kLeaf = 256;              // points evaluated together at the bottom
constexpr std::uint64_t kTopStretches = 1024;   // the range's first split
constexpr std::size_t kSeeds = 1024;            // points spread over the range for a first min and max
constexpr std::uint64_t kMinPoints = 1u << 19;  // shorter walks: the plain scan at once
constexpr double kShare = 0.1;                  // of the plain scan's cost, spent at most
constexpr std::size_t kChecks = 64;             // bounds asked between two looks at the clock
constexpr double kFreeSeconds = 0.001;          // spent before the plain scan's estimate counts

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kNone = ~std::uint64_t(0);

struct Stretch {
  std::uint64_t first, count;
  StretchBounds b;
};

class Scan {
 public:
  Scan(const WalkGrid& grid, const BoundedScanFunction& f, const std::function<bool(double)>& goOn,
       const std::function<bool(double, double)>& giveUp)
      : grid_(grid), f_(f), goOn_(goOn), giveUp_(giveUp), n_(grid.size()) {}

  ScanOutcome run(ScanFound& found) {
    timeFirstPoints();
    const std::uint64_t j = firstDefined();
    if (over_) return outcome();
    if (j == kNone) return ScanOutcome::none;
    found.j = grid_.at(j);
    seed(j);
    if (!over_) search(j, true);
    if (!over_) search(j, false);
    if (over_) return outcome();
    found.min = min_;
    found.max = max_;
    found.evaluated = evaluated_;
    return ScanOutcome::found;
  }

 private:
  ScanOutcome outcome() const { return stopped_ ? ScanOutcome::stopped : ScanOutcome::unfinished; }

  // The first points evaluated twice, timed, for the cost of a point.
  void timeFirstPoints() {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(kLeaf, n_));
    xs_.resize(std::max(kSeeds, kLeaf));
    v_.resize(xs_.size());
    ok_.resize(xs_.size());
    grid_.fill(0, xs_.data(), n);
    for (int r = 0; r < 2; ++r) evaluate(n);
    evaluated_ = 0;
  }

  // Evaluates xs_[0..n), timed.
  void evaluate(std::size_t n) {
    const auto t0 = Clock::now();
    f_.values(xs_.data(), v_.data(), ok_.data(), n);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    perPoint_ = std::min(perPoint_, t / double(n));
    evaluated_ += n;
  }
  bool defined(std::size_t k) const { return ok_[k] && std::isfinite(v_[k]); }

  // A defined value at index i, taken as the plain scan takes it: beaten strictly, and of
  // equal values the first.
  void take(std::uint64_t i, double v) {
    if (!haveExtremes_) {
      haveExtremes_ = true;
      min_ = max_ = v;
      minAt_ = maxAt_ = i;
      return;
    }
    if (v > max_ || (v == max_ && i < maxAt_)) max_ = v, maxAt_ = i;
    if (v < min_ || (v == min_ && i < minAt_)) min_ = v, minAt_ = i;
  }

  // Evaluates the points [first, first + count) (count <= kLeaf) and takes the defined ones;
  // the index of the first defined one, or kNone.
  std::uint64_t leaf(std::uint64_t first, std::uint64_t count) {
    const std::size_t n = std::size_t(count);
    grid_.fill(first, xs_.data(), n);
    evaluate(n);
    std::uint64_t firstDefined = kNone;
    for (std::size_t k = 0; k < n; ++k) {
      if (!defined(k)) continue;
      if (firstDefined == kNone) firstDefined = first + k;
      take(first + k, v_[k]);
    }
    settle(count);
    look();
    return firstDefined;
  }

  StretchBounds boundsOf(std::uint64_t first, std::uint64_t count) {
    if (++asked_ % kChecks == 0) look();
    return f_.bounds(grid_.at(first), grid_.at(first + count - 1));
  }

  void settle(std::uint64_t count) { settled_ += count; }

  // Every so often: the progress, goOn, and whether bounds still pay.
  void look() {
    if (over_) return;
    // The part settled: each of the searches for max and min settles the range once.
    const double done = std::min(1.0, double(settled_) / double(2 * n_));
    line_.update(done, evaluated_);
    if (goOn_ && !goOn_(done)) {
      stopped_ = over_ = true;
      return;
    }
    const double spent = std::chrono::duration<double>(Clock::now() - start_).count();
    const double plain = double(n_) * perPoint_ / double(usableCores());
    if (giveUp_) {
      if (giveUp_(spent, plain)) over_ = true;
      return;
    }
    // A tenth of the plain scan spent; or a hundredth, at a pace that would take longer
    // than the plain scan to settle the range. Not within the first millisecond: the
    // estimate leaves out what handing the plain scan's pieces between threads costs, which
    // is most of it for a cheap function on many cores (^1( over [0, 10]: 0.1 ms by bounds,
    // tens of ms by every point).
    if (spent < kFreeSeconds) return;
    if (spent > kShare * plain || (spent > kShare / 10 * plain && spent > done * plain)) over_ = true;
  }

  // Stretch [first, first + count) split in two, the first part a whole number of leaves.
  static std::uint64_t leftPart(std::uint64_t count) {
    return std::min(count - 1, (count / 2 + kLeaf - 1) / kLeaf * kLeaf);
  }

  std::uint64_t topSize(std::uint64_t from) const {
    const std::uint64_t rest = n_ - from;
    return std::max<std::uint64_t>(kLeaf, (rest / kTopStretches + kLeaf - 1) / kLeaf * kLeaf);
  }

  // The first defined index in [first, first + count), in walk order, or kNone.
  std::uint64_t firstIn(std::uint64_t first, std::uint64_t count) {
    if (over_) return kNone;
    if (boundsOf(first, count).undefined) {
      settle(count);
      return kNone;
    }
    if (count <= kLeaf) return leaf(first, count);
    const std::uint64_t left = leftPart(count);
    const std::uint64_t j = firstIn(first, left);
    return j != kNone || over_ ? j : firstIn(first + left, count - left);
  }

  std::uint64_t firstDefined() {
    const std::uint64_t top = topSize(0);
    for (std::uint64_t first = 0; first < n_ && !over_; first += top) {
      const std::uint64_t j = firstIn(first, std::min(top, n_ - first));
      if (j != kNone) return j;
    }
    return kNone;
  }

  // A first min and max: the value at j and at points spread over the rest.
  void seed(std::uint64_t j) {
    const std::uint64_t span = n_ - 1 - j;
    std::size_t n = 0;
    std::vector<std::uint64_t> at(kSeeds);
    for (std::size_t s = 0; s < kSeeds; ++s) {
      const std::uint64_t i =
          std::min(n_ - 1, j + std::uint64_t(double(span) * double(s) / double(kSeeds - 1)));
      if (n > 0 && i == at[n - 1]) continue;
      at[n] = i;
      xs_[n] = grid_.at(i);
      ++n;
    }
    evaluate(n);
    for (std::size_t k = 0; k < n; ++k)
      if (defined(k)) take(at[k], v_[k]);
  }

  bool canBeat(const StretchBounds& b, std::uint64_t first, bool forMax) const {
    if (b.undefined) return false;
    if (forMax) return b.hi > max_ || (b.hi == max_ && max_ == 0 && first < maxAt_);
    return b.lo < min_ || (b.lo == min_ && min_ == 0 && first < minAt_);
  }

  // The stretches from j on that could beat max (forMax) or min, the most promising first.
  void search(std::uint64_t j, bool forMax) {
    // Of equal bounds the shorter stretch first, then the earlier: the search goes down one
    // stretch to its leaves before it opens the next, and holds a few stretches per level
    // (a wide range of a function whose bounds reach the extremes all over, sin( over 2^28
    // say, would otherwise open every stretch of every level at once).
    auto worse = [forMax](const Stretch& a, const Stretch& b) {
      const double ka = forMax ? a.b.hi : -a.b.lo, kb = forMax ? b.b.hi : -b.b.lo;
      if (ka != kb) return ka < kb;
      if (a.count != b.count) return a.count > b.count;
      return a.first > b.first;
    };
    std::priority_queue<Stretch, std::vector<Stretch>, decltype(worse)> queue(worse);
    auto offer = [&](std::uint64_t first, std::uint64_t count) {
      const StretchBounds b = boundsOf(first, count);
      if (canBeat(b, first, forMax))
        queue.push({first, count, b});
      else
        settle(count);
    };
    const std::uint64_t top = topSize(j);
    for (std::uint64_t first = j; first < n_ && !over_; first += top) offer(first, std::min(top, n_ - first));
    while (!queue.empty() && !over_) {
      const Stretch s = queue.top();
      queue.pop();
      if (!canBeat(s.b, s.first, forMax)) {
        settle(s.count);
        continue;
      }
      if (s.count <= kLeaf) {
        if (leaves_.insert(s.first).second)
          leaf(s.first, s.count);
        else
          settle(s.count);
        continue;
      }
      const std::uint64_t left = leftPart(s.count);
      offer(s.first, left);
      offer(s.first + left, s.count - left);
    }
  }

  const WalkGrid& grid_;
  const BoundedScanFunction& f_;
  const std::function<bool(double)>& goOn_;
  const std::function<bool(double, double)>& giveUp_;
  const std::uint64_t n_;
  const Clock::time_point start_ = Clock::now();
  ProgressLine line_;
  std::vector<double> xs_, v_;
  std::vector<std::uint8_t> ok_;
  double perPoint_ = 1e300;
  std::uint64_t evaluated_ = 0, settled_ = 0, asked_ = 0;
  bool over_ = false, stopped_ = false;
  bool haveExtremes_ = false;
  double min_ = 0, max_ = 0;
  std::uint64_t minAt_ = 0, maxAt_ = 0;
  std::unordered_set<std::uint64_t> leaves_;  // the leaves evaluated by their first index
};

}  // namespace

ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double)>& goOn,
                        const std::function<bool(double, double)>& giveUp, std::uint64_t minPoints) {
  if (range.direction != WalkDirection::up) return ScanOutcome::unfinished;
  const WalkGrid grid(range);
  if (!grid.made() || grid.size() < std::max<std::uint64_t>(minPoints, 1)) return ScanOutcome::unfinished;
  return Scan(grid, f, goOn, giveUp).run(found);
}

ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double)>& goOn) {
  return boundedScan(range, f, found, goOn, nullptr, kMinPoints);
}
