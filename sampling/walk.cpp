#include "sampling/walk.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "sampling/binade.h"
#include "sampling/progress.h"

namespace {

// The plain loop, one point after the other. Ends after a point that adding the step
// does not move.
template <bool up>
std::size_t pointByPoint(double* xs, std::size_t room, double& point, double end, double step, bool& over) {
  std::size_t n = 0;
  double x = point;
  for (; n < room && (up ? x <= end : x >= end); ++n) {
    xs[n] = x;
    const double next = x + step;
    if (next == x) {
      ++n;
      over = true;
      break;
    }
    x = next;
  }
  if (n < room) over = true;
  point = x;
  return n;
}

}  // namespace

Run runFrom(double x, double step) {
  const double a = std::fabs(x);
  if (!(a >= std::numeric_limits<double>::min())) return {};
  const auto [lo, hi, u] = binadeOf(a);
  const double next = x + step, d = next - x;
  const Run run{d, x > 0 ? lo : -hi, x > 0 ? hi : -lo};
  if (!run.inside(next) || std::fabs(step - d) * 2 == u) return {};
  return run;
}

namespace {

// c[j] = x + j * d for j in 1..m-1: the points of a run. Made for AVX2 too where the
// processor has it (twice the points per instruction), chosen once when the program loads.
__attribute__((target_clones("avx2", "default"))) void runOfPoints(double* c, int m, double x, double d) {
  for (int j = 1; j < m; ++j) c[j] = x + static_cast<double>(j) * d;
}

// The same points, made faster. Repeated addition is a chain: each point waits for the one
// before. Within one binade it need not. There every point is a multiple of the binade's
// spacing u, so x + step rounds to x + d, with the same d = (x + step) - x for every point
// x of the binade, unless step lies exactly halfway between two multiples of u (the sum
// then rounds to even, and d alternates). So a run of points x + j * d, made all at once,
// is the chain's as long as its points stay strictly inside the binade of x, on x's side
// of zero: that keeps each x + j * d + (step - d) on the binade's grid, nearest to
// x + j * d. Inside the binade j * d and x + j * d are exact, and outside it their rounding
// cannot bring them back in; the points move one way, so checking the last point of a run
// checks the whole run. A run ends where it would leave the binade, and the next run
// starts from the true next point there. Zeros, subnormal magnitudes and halfway steps go
// one point at a time. Only for walks that cannot get stuck (see WalkPoints): then
// |step| > u, and step - d is exact.
template <bool up>
std::size_t byRuns(double* xs, std::size_t room, double& point, double end, double step, bool& over) {
  std::size_t n = 0;
  double x = point;
  while (n < room) {
    if (!(up ? x <= end : x >= end)) {
      over = true;
      break;
    }
    double* const c = xs + n;
    const std::size_t len = std::min(room - n, kWalkPiece);
    c[0] = x;  // x itself, not x + 0 * d: for x = -0 that sum is +0
    std::size_t good = 1;
    if (const Run run = runFrom(x, step); run.d != 0 && len > 1) {
      runOfPoints(c, static_cast<int>(len), x, run.d);
      good = len;
      if (!run.inside(c[len - 1])) {
        good = 2;
        while (run.inside(c[good])) ++good;
      }
    }
    // The points only move towards the end: the loop's test cuts the run at most once.
    if (!(up ? c[good - 1] <= end : c[good - 1] >= end)) {
      std::size_t k = 0;
      while (up ? c[k] <= end : c[k] >= end) ++k;
      n += k;
      over = true;
      break;
    }
    n += good;
    x = c[good - 1] + step;
  }
  point = x;
  return n;
}

// The distance from |v| to the next double up.
double ulpOf(double v) {
  const double a = std::fabs(v);
  return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

// Adding the step moves every point of the range, with room to spare, so no point of the
// walk repeats: making runs is safe. Otherwise (huge points, odd steps) one by one.
bool goesByRuns(const WalkRange& r) {
  const double far = std::max(std::fabs(r.start), std::fabs(r.end));
  return std::isfinite(far) && r.step > 0 && ulpOf(far) < r.step && std::isfinite(r.step);
}

}  // namespace

WalkPoints::WalkPoints(const WalkRange& r)
    : x_(r.start),
      end_(r.end),
      step_(r.step),
      up_(r.direction == WalkDirection::up),
      byRuns_(goesByRuns(r)) {}

std::size_t WalkPoints::fill(double* xs, std::size_t room) {
  if (over_) return 0;
  bool over = false;
  std::size_t n;
  if (byRuns_)
    n = up_ ? byRuns<true>(xs, room, x_, end_, step_, over) : byRuns<false>(xs, room, x_, end_, -step_, over);
  else
    n = up_ ? pointByPoint<true>(xs, room, x_, end_, step_, over)
            : pointByPoint<false>(xs, room, x_, end_, -step_, over);
  if (over || n < room) over_ = true;
  return n;
}

WalkGrid::WalkGrid(const WalkRange& r) : up_(r.direction == WalkDirection::up) {
  if (!goesByRuns(r)) return;  // where the walk goes point by point, the grid is not made
  made_ = true;
  const double step = up_ ? r.step : -r.step;
  auto before = [&](double v) { return up_ ? v <= r.end : v >= r.end; };  // the loop's test
  double x = r.start;
  while (before(x)) {
    const Run run = runFrom(x, step);
    if (run.d == 0) {  // one point
      segments_.push_back({size_, x, 0});
      ++size_;
      x = x + step;
      continue;
    }
    // The last j with x + j * d inside the binade, and the last with it before the end:
    // estimated by a division, then moved to the exact answer.
    auto at = [&](double j) { return x + j * run.d; };
    double last = std::floor(((run.d > 0 ? run.above : run.below) - x) / run.d);
    while (last > 1 && !run.inside(at(last))) --last;
    while (run.inside(at(last + 1))) ++last;
    double stop = std::min(last, std::floor((r.end - x) / run.d));
    while (stop > 0 && !before(at(stop))) --stop;
    while (stop < last && before(at(stop + 1))) ++stop;
    segments_.push_back({size_, x, run.d});
    size_ += std::uint64_t(stop) + 1;
    if (stop < last) break;
    x = at(last) + step;
  }
}

double WalkGrid::at(std::uint64_t k) const {
  auto s = std::upper_bound(segments_.begin(), segments_.end(), k,
                            [](std::uint64_t i, const Segment& g) { return i < g.first; });
  --s;
  return k == s->first ? s->x : s->x + double(k - s->first) * s->d;
}

void WalkGrid::fill(std::uint64_t k, double* xs, std::size_t n) const {
  auto s = std::upper_bound(segments_.begin(), segments_.end(), k,
                            [](std::uint64_t i, const Segment& g) { return i < g.first; });
  --s;
  for (std::size_t i = 0; i < n; ++i, ++k) {
    if (s + 1 != segments_.end() && k == (s + 1)->first) ++s;
    xs[i] = k == s->first ? s->x : s->x + double(k - s->first) * s->d;
  }
}

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

namespace walk_detail {

// Enough pieces in flight that no thread waits for work while they are consumed in order.
std::size_t slotsFor(unsigned threads) { return threads <= 1 ? 1 : 4 * std::size_t(threads); }

namespace {

using Compute = std::function<void(std::size_t, std::span<const double>)>;
using Consume = std::function<bool(std::size_t, std::span<const double>)>;

// One walk and its three ways to go: all on the calling thread (alone), the first pieces on
// the calling thread, timed, to tell whether sharing pays (start), and the rest shared by
// every thread (shared). The points and the order of consuming are the same in each.
class Walk {
 public:
  Walk(const WalkRange& range, std::size_t slots, const Compute& compute, const Consume& consume)
      : range_(range),
        points_(range),
        slots_(slots),
        storage_(new double[slots * kWalkPiece]),
        compute_(compute),
        consume_(consume),
        up_(range.direction == WalkDirection::up),
        span_(up_ ? range.end - range.start : range.start - range.end) {}

  std::uint64_t consumed() const { return consumed_; }
  // A walk of a few pieces.
  bool fewPieces() const { return !(span_ / range_.step >= double(2 * kWalkPiece)); }

  // The rest of the walk on the calling thread, piece after piece.
  void alone() {
    double* const xs = storage_.get();
    for (std::size_t n; (n = points_.fill(xs, kWalkPiece)) > 0;) {
      compute_(0, {xs, n});
      if (!take(0, {xs, n})) break;
    }
  }

  // The first pieces on this thread alone, timed. Where computing a piece costs less than
  // making and consuming it (a cheap function, a polynomial say), handing pieces from core
  // to core costs more than the cores give back. The first piece also pays for the first
  // touches of the walk's memory (page faults, tens of microseconds each on some virtual
  // machines, against about one for making a piece): each part counts at the least it took
  // over two pieces. Returns false when the walk is over; sets cheap when sharing does not
  // pay.
  bool start(bool& cheap) {
    using Clock = std::chrono::steady_clock;
    Clock::duration make = Clock::duration::max(), work = make, use = make;
    double* const xs = storage_.get();
    for (; alone_ < 2; ++alone_) {
      const auto t0 = Clock::now();
      const std::size_t n = points_.fill(xs, kWalkPiece);
      const auto t1 = Clock::now();
      if (n == 0) return false;
      compute_(0, {xs, n});
      const auto t2 = Clock::now();
      if (!take(0, {xs, n}) || points_.over()) return false;
      const auto t3 = Clock::now();
      make = std::min(make, t1 - t0);
      work = std::min(work, t2 - t1);
      use = std::min(use, t3 - t2);
    }
    cheap = work < make + use;
    return true;
  }

  // The rest of the walk shared by `threads` threads, the calling one too. Each runs the
  // same loop: consume the next piece in walk order if it is computed, else make the next
  // piece's points if a slot is free, else compute a piece that is made, else wait. Making
  // and consuming are each done by one thread at a time, in order; piece k lives in slot
  // k % slots. One mutex guards the counts, taken about three times per piece of
  // kWalkPiece points: no contention worth a lock-free scheme (the lock-free walk this
  // replaces was no faster).
  void shared(unsigned threads) {
    std::mutex mutex;
    std::condition_variable changed;
    // The pieces made, given out to compute, and consumed.
    std::uint64_t made = alone_, claimed = alone_, taken = alone_;
    std::vector<std::size_t> sizes(slots_);
    std::vector<std::uint64_t> computed(slots_, 0);  // the number of the piece computed in a slot, plus 1
    bool making = false, consuming = false, over = false, stop = false;
    auto xsOf = [&](std::uint64_t piece) { return storage_.get() + piece % slots_ * kWalkPiece; };
    auto run = [&] {
      std::unique_lock lock(mutex);
      for (;;) {
        if (stop || (over && taken == made)) return;
        if (!consuming && taken < made && computed[taken % slots_] == taken + 1) {
          const std::uint64_t k = taken;
          consuming = true;
          lock.unlock();
          const bool more = take(k % slots_, {xsOf(k), sizes[k % slots_]});
          lock.lock();
          consuming = false;
          taken = k + 1;
          stop = !more;
          changed.notify_all();  // a slot is free, and the next piece may be computed
        } else if (!making && !over && made < taken + slots_) {
          const std::uint64_t k = made;
          making = true;
          lock.unlock();
          const std::size_t n = points_.fill(xsOf(k), kWalkPiece);
          lock.lock();
          making = false;
          sizes[k % slots_] = n;
          if (n > 0) made = k + 1;
          over = n == 0 || points_.over();
          changed.notify_all();  // a piece to compute, or the end of the walk
        } else if (claimed < made) {
          const std::uint64_t k = claimed++;
          lock.unlock();
          compute_(k % slots_, {xsOf(k), sizes[k % slots_]});
          lock.lock();
          computed[k % slots_] = k + 1;
          if (k == taken) changed.notify_all();  // the next piece to consume
        } else {
          changed.wait(lock);
        }
      }
    };
    std::vector<std::jthread> helpers;
    try {
      for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(run);
    } catch (const std::system_error&) {  // fewer threads to be had: the walk goes on with those
    }
    run();
    // The helpers are joined as they go.
  }

 private:
  // Consumes one piece; false once the walk is to end.
  bool take(std::size_t slot, std::span<const double> xs) {
    if (!consume_(slot, xs)) return false;
    consumed_ += xs.size();
    const double done = up_ ? xs.back() - range_.start : range_.start - xs.back();
    line_.update(span_ > 0 ? done / span_ : 1.0, consumed_);
    return true;
  }

  const WalkRange range_;
  WalkPoints points_;
  const std::size_t slots_;
  const std::unique_ptr<double[]> storage_;
  const Compute& compute_;
  const Consume& consume_;
  const bool up_;
  const double span_;
  ProgressLine line_;
  std::uint64_t consumed_ = 0;
  std::uint64_t alone_ = 0;  // pieces walked by start
};

}  // namespace

std::uint64_t walk(const WalkRange& range, unsigned threads, bool adaptive, std::size_t slots,
                   const Compute& compute, const Consume& consume) {
  Walk w(range, slots, compute, consume);
  if (threads <= 1 || w.fewPieces()) {  // one core, or a walk of a few pieces: all of it here
    w.alone();
    return w.consumed();
  }
  bool cheap = false;
  if (!w.start(cheap)) return w.consumed();
  if (adaptive && cheap)
    w.alone();
  else
    w.shared(threads);
  return w.consumed();
}

}  // namespace walk_detail
