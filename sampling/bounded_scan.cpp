#include "sampling/bounded_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "sampling/progress.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kNone = ~std::uint64_t(0);

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
// The moment `seconds` from now; a budget of a day or more (infinity included) never ends,
// and one of 0 is over before it starts.
Clock::time_point after(double seconds) {
  if (!(seconds < 86400)) return Clock::time_point::max();
  if (!(seconds > 0)) return Clock::time_point::min();
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// An extreme found, and its index in the walk; of equal values the lowest index counts.
struct Extreme {
  double v = 0;
  std::uint64_t at = kNone;  // kNone: none yet
  bool none() const { return at == kNone; }
};
// Whether value v at index i beats e as a greatest (forMax) or least value.
bool beats(double v, std::uint64_t i, const Extreme& e, bool forMax) {
  if (e.none()) return true;
  if (forMax ? v > e.v : v < e.v) return true;
  return v == e.v && i < e.at;
}

// What a piece of the plain scan comes to: its first defined point and its extremes, each
// the first of its value, by index within the piece.
struct PieceRecord {
  std::size_t first;  // the piece's size when no point is defined
  double lo, hi;
  std::size_t loAt, hiAt;
};

struct PlainAnswer {
  bool found = false, stopped = false;
  std::uint64_t j = 0;
  double jx = 0;
  Extreme min, max;
};

using Values = std::function<void(const double*, double*, std::uint8_t*, std::size_t)>;

// The plain scan of a walk, on every usable core; the indices count from the walk's start.
// Each piece is worked out on any core down to one record, and the records are taken in
// walk order: a piece keeps the first of equal values, and an earlier piece wins over a later
// one on equal values (0 and -0), so the answers are the plain loop's bit for bit.
PlainAnswer plainWalk(const WalkRange& range, const Values& values, const std::function<bool(double)>& goOn) {
  PlainAnswer r;
  std::uint64_t base = 0;
  const double span = range.end - range.start;
  // The walk's computing may not throw: a failed allocation there is kept, ends the walk and
  // is thrown again here.
  std::mutex failed;
  std::exception_ptr failure;
  orderedWalk<PieceRecord>(
      range,
      [&](std::span<const double> xs, PieceRecord& p) {
        double v[kWalkPiece];
        std::uint8_t ok[kWalkPiece];
        const std::size_t n = xs.size();
        p.first = n;
        try {
          values(xs.data(), v, ok, n);
        } catch (...) {
          std::lock_guard lock(failed);
          if (!failure) failure = std::current_exception();
          return;
        }
        std::size_t k = 0;
        while (k < n && !(ok[k] && std::isfinite(v[k]))) ++k;
        p.first = k;
        if (k == n) return;
        double l = v[k], h = v[k];
        std::size_t lAt = k, hAt = k;
        for (++k; k < n; ++k) {
          if (!ok[k] || !std::isfinite(v[k])) continue;
          if (v[k] > h) h = v[k], hAt = k;
          if (v[k] < l) l = v[k], lAt = k;
        }
        p.lo = l;
        p.hi = h;
        p.loAt = lAt;
        p.hiAt = hAt;
      },
      [&](const WalkPiece& xs, const PieceRecord& p) {  // its points are not copied for this
        if (p.first < xs.size()) {
          if (!r.found) {
            r.found = true;
            r.j = base + p.first;
            r.jx = xs[p.first];
            r.min = {p.lo, base + p.loAt};
            r.max = {p.hi, base + p.hiAt};
          } else {
            if (p.hi > r.max.v) r.max = {p.hi, base + p.hiAt};
            if (p.lo < r.min.v) r.min = {p.lo, base + p.loAt};
          }
        }
        base += xs.size();
        {
          std::lock_guard lock(failed);
          if (failure) return false;
        }
        if (goOn && !goOn(span > 0 ? (xs.back() - range.start) / span : 1.0)) r.stopped = true;
        return !r.stopped;
      });
  if (failure) std::rethrow_exception(failure);
  return r;
}

constexpr std::uint64_t kParts = 1024;     // the parts of the range handed to the cores
constexpr std::size_t kSeeds = 1024;        // points spread over the range for a first min and max
constexpr std::size_t kMinLeaf = 16;        // the fewest points evaluated together at the bottom
constexpr std::size_t kMaxLeaf = 4096;      // the most, and the points of one batch
constexpr std::size_t kEnds = 8;            // points looked at from an end for its defined point
constexpr std::size_t kStack = 256;         // stretches waiting, per core: more than the splits' depth
constexpr unsigned kClockEvery = 8;         // stretches between two looks at the clock
constexpr double kHelpAfterSeconds = 0.0005;  // the other cores join once the sweep takes this long
constexpr double kLookSeconds = 0.005;      // between two looks at goOn and the progress while others work

// Points [first, first + count), from the point `from` to the point `to`.
struct Stretch {
  std::uint64_t first, count;
  double from, to;
};

class Scan;

// One core's share: its own points and stretches, and what it has found.
class Worker {
 public:
  Worker(Scan& scan, bool main) : scan_(scan), main_(main), xs_(kMaxLeaf), v_(kMaxLeaf), ok_(kMaxLeaf) {
    stack_.reserve(kStack);
  }

  // The first defined index in the stretch, in walk order, or kNone; by bounds within the
  // budget, then point by point.
  std::uint64_t firstIn(const Stretch& s, double budget);
  // The parts it takes, one after the other, until none is left.
  void sweep();
  // Evaluates the points [first, first + n) (n <= kMaxLeaf) into v_ and ok_.
  void evaluate(std::uint64_t first, std::size_t n);
  void evaluateAt(const std::uint64_t* at, std::size_t n);
  bool defined(std::size_t k) const { return ok_[k] && std::isfinite(v_[k]); }
  double value(std::size_t k) const { return v_[k]; }
  // Takes a defined value at index i into this core's extremes and the shared ones.
  void take(std::uint64_t i, double v);
  // The shared extremes, now.
  void refresh();

  std::atomic<std::uint64_t> settled{0}, evaluated{0};

 private:
  void visit(const Stretch& s);
  bool canBeat(double bound, std::uint64_t first, bool forMax) const;
  // A rising or falling stretch: its defined points' extremes at its ends. False when no
  // defined point stands near an end that is wanted.
  bool ends(const Stretch& s, bool rising, bool wantMax, bool wantMin, bool allDefined);
  // A stretch whose bounds are not finite, split about where its ends' values point to a pole.
  bool aroundPole(const Stretch& s);
  // Every point of the stretches left on the stack, in walk order: what is left of a part
  // whose bounds did not pay. With firstOnly, up to the first defined point, returned (or
  // kNone).
  std::uint64_t drain(bool firstOnly);
  // Whether the part's budget is spent; now and then the main core also looks at the progress.
  bool overBudget(Clock::time_point deadline);
  void settle(std::uint64_t count) { settled.fetch_add(count, std::memory_order_relaxed); }

  Scan& scan_;
  const bool main_;
  std::vector<double> xs_, v_;
  std::vector<std::uint8_t> ok_;
  std::vector<Stretch> stack_;
  Extreme min_, max_;
  unsigned visits_ = 0;
};

class Scan {
 public:
  Scan(const WalkRange& range, const WalkGrid& grid, const BoundedScanFunction& f,
       const std::function<bool(double)>& goOn, const ScanTuning& tuning)
      : range_(range), grid_(grid), f_(f), goOn_(goOn), tuning_(tuning), n_(grid.size()) {}

  ScanOutcome run(ScanFound& found) {
    workers_.push_back(std::make_unique<Worker>(*this, true));
    Worker& main = *workers_.front();
    measureCosts(main);
    // j: the parts in walk order until one holds a defined point.
    std::uint64_t j = kNone;
    const std::uint64_t part = std::max<std::uint64_t>(leaf_, n_ / kParts + 1);
    for (std::uint64_t first = 0; first < n_ && !over_ && j == kNone; first += part) {
      const std::uint64_t count = std::min(part, n_ - first);
      j = main.firstIn({first, count, grid_.at(first), grid_.at(first + count - 1)}, budgetOf(count));
    }
    if (over_) return outcome();
    if (j == kNone) return ScanOutcome::none;
    seed(main, j);
    look();
    if (over_) return outcome();
    // The extremes: the parts from j on, shared by the cores.
    sweepFrom_ = j;
    part_ = std::max<std::uint64_t>(1, (n_ - j + kParts - 1) / kParts);
    parts_ = (n_ - j + part_ - 1) / part_;
    main.refresh();
    sweepStart_ = Clock::now();
    settledBeforeSweep_ = main.settled.load();
    sweeping_ = true;
    try {
      main.sweep();
    } catch (...) {
      fail(std::current_exception());
    }
    waitForHelpers();
    if (failure_) std::rethrow_exception(failure_);
    if (over_) return outcome();
    found.j = grid_.at(j);
    found.min = shared_.min.v;
    found.max = shared_.max.v;
    found.evaluated = 0;
    for (const auto& w : workers_) found.evaluated += w->evaluated.load();
    return ScanOutcome::found;
  }

  // Now and then, on the calling thread: the progress, goOn, and the caller's giveUp.
  void look() {
    if (over_) return;
    std::uint64_t settled = 0, evaluated = 0;
    for (const auto& w : workers_) {
      settled += w->settled.load(std::memory_order_relaxed);
      evaluated += w->evaluated.load(std::memory_order_relaxed);
    }
    const double done = std::min(1.0, double(settled) / double(n_));
    line_.update(done, evaluated);
    if (goOn_ && !goOn_(done)) {
      stopped_ = true;
      over_ = true;
      return;
    }
    if (tuning_.giveUp && tuning_.giveUp(since(start_))) over_ = true;
  }

  // The main core's work goes on; once it has taken a while, the other cores join.
  void tick() {
    if (!sweeping_ || helpersStarted_) return;
    // Starting threads costs a fraction of a millisecond: worth it when what is left would
    // take longer, at the pace so far.
    const double spent = since(sweepStart_);
    if (spent < kHelpAfterSeconds) return;
    const double done = double(workers_.front()->settled.load() - settledBeforeSweep_) / double(n_ - sweepFrom_);
    if (spent < 8 * kHelpAfterSeconds && done > 0 && spent / done * (1 - done) < 4 * kHelpAfterSeconds) return;
    helpersStarted_ = true;
    const unsigned cores = tuning_.threads ? tuning_.threads : usableCores();
    if (cores <= 1 || next_.load() >= parts_) return;
    try {
      for (unsigned t = 1; t < cores; ++t) workers_.push_back(std::make_unique<Worker>(*this, false));
    } catch (const std::bad_alloc&) {  // fewer cores' buffers to be had: those made help
    }
    for (std::size_t w = 1; w < workers_.size(); ++w) {
      try {
        helpers_.emplace_back([this, w] {
          try {
            workers_[w]->refresh();
            workers_[w]->sweep();
          } catch (...) {  // memory the function's evaluation could not have: told on the main core
            fail(std::current_exception());
          }
          std::lock_guard lock(doneMutex_);
          ++finished_;
          doneChanged_.notify_all();
        });
      } catch (const std::system_error&) {  // fewer threads to be had: the work goes on with those
        break;
      }
    }
  }

  const WalkGrid& grid() const { return grid_; }
  const BoundedScanFunction& f() const { return f_; }
  bool over() const { return over_.load(std::memory_order_relaxed); }
  std::size_t leaf() const { return leaf_; }
  // The least distance between neighbouring points of [from, to]: a point plus the step
  // rounds by half a unit in the last place at most.
  double gap(double from, double to) const {
    const double far = std::max(std::fabs(from), std::fabs(to));
    return range_.step - (std::nextafter(far, std::numeric_limits<double>::infinity()) - far);
  }
  // The seconds that bounds may spend on a part of count points: a share of what evaluating
  // each of them costs.
  double budgetOf(std::uint64_t count) const { return tuning_.share * double(count) * pointSeconds_; }
  // The next part to sweep and its budget, or false when none is left.
  bool nextPart(Stretch& s, double& budget) {
    const std::uint64_t c = next_.fetch_add(1);
    if (c >= parts_) return false;
    const std::uint64_t first = sweepFrom_ + c * part_, count = std::min(part_, n_ - first);
    s = {first, count, grid_.at(first), grid_.at(first + count - 1)};
    budget = budgetOf(count);
    return true;
  }

  // An exception on any core (a failed allocation) ends the scan, and is thrown again on the
  // calling thread once every core has stopped.
  void fail(const std::exception_ptr& e) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = e;
    over_ = true;
  }

  // The extremes found by every core: a better one replaces them.
  void publish(std::uint64_t i, double v) {
    std::lock_guard lock(mutex_);
    if (beats(v, i, shared_.max, true)) shared_.max = {v, i};
    if (beats(v, i, shared_.min, false)) shared_.min = {v, i};
  }
  void read(Extreme& min, Extreme& max) {
    std::lock_guard lock(mutex_);
    min = shared_.min;
    max = shared_.max;
  }

 private:
  ScanOutcome outcome() const { return stopped_ ? ScanOutcome::stopped : ScanOutcome::unfinished; }

  // The cost of a point evaluated among many (what the plain scan pays for each, on a core),
  // and of a stretch's bounds: the fewer points a stretch has, the more it pays to evaluate
  // them rather than split it (each split costs two bounds, and a part that cannot be passed
  // over is evaluated at the next level).
  void measureCosts(Worker& w) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(kSeeds, n_));
    double point = 1e300, bound = 1e300;
    for (int r = 0; r < 2; ++r) {
      auto t0 = Clock::now();
      w.evaluate(0, n);
      point = std::min(point, since(t0) / double(n));
      t0 = Clock::now();
      for (int k = 0; k < 4; ++k) f_.bounds(grid_.at(0), grid_.at(n_ - 1 - std::uint64_t(k)));
      bound = std::min(bound, since(t0) / 4);
    }
    pointSeconds_ = point;
    const double best = std::clamp(4 * bound / std::max(point, 1e-12), double(kMinLeaf), double(kMaxLeaf));
    leaf_ = kMinLeaf;
    while (double(leaf_) * 1.5 < best) leaf_ *= 2;
  }

  // A first min and max: the value at j and at points spread over the rest.
  void seed(Worker& w, std::uint64_t j) {
    const std::uint64_t span = n_ - 1 - j;
    std::uint64_t at[kSeeds] = {};
    std::size_t n = 0;
    for (std::size_t s = 0; s < kSeeds; ++s) {
      const std::uint64_t i = std::min(n_ - 1, j + std::uint64_t(double(span) * double(s) / double(kSeeds - 1)));
      if (n == 0 || i != at[n - 1]) at[n++] = i;
    }
    w.evaluateAt(at, n);
    for (std::size_t k = 0; k < n; ++k)
      if (w.defined(k)) w.take(at[k], w.value(k));
  }

  void waitForHelpers() {
    std::unique_lock lock(doneMutex_);
    while (finished_ < helpers_.size()) {
      doneChanged_.wait_for(lock, std::chrono::duration<double>(kLookSeconds));
      lock.unlock();
      try {
        look();
      } catch (...) {  // the progress line's memory: the helpers stop, and it is thrown after them
        fail(std::current_exception());
      }
      lock.lock();
    }
    lock.unlock();
    for (std::thread& t : helpers_) t.join();
  }

  const WalkRange range_;
  const WalkGrid& grid_;
  const BoundedScanFunction& f_;
  const std::function<bool(double)>& goOn_;
  const ScanTuning& tuning_;
  const std::uint64_t n_;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point sweepStart_ = start_;
  ProgressLine line_;
  double pointSeconds_ = 0;
  std::size_t leaf_ = 256;
  std::uint64_t sweepFrom_ = 0, part_ = 1, parts_ = 0, settledBeforeSweep_ = 0;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<bool> over_{false};
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::mutex mutex_;
  struct {
    Extreme min, max;
  } shared_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> helpers_;
  bool sweeping_ = false, helpersStarted_ = false;
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  std::size_t finished_ = 0;
};

void Worker::evaluate(std::uint64_t first, std::size_t n) {
  scan_.grid().fill(first, xs_.data(), n);
  scan_.f().values(xs_.data(), v_.data(), ok_.data(), n);
  evaluated.fetch_add(n, std::memory_order_relaxed);
}

void Worker::evaluateAt(const std::uint64_t* at, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) xs_[k] = scan_.grid().at(at[k]);
  scan_.f().values(xs_.data(), v_.data(), ok_.data(), n);
  evaluated.fetch_add(n, std::memory_order_relaxed);
}

void Worker::take(std::uint64_t i, double v) {
  const bool max = beats(v, i, max_, true), min = beats(v, i, min_, false);
  if (!max && !min) return;
  scan_.publish(i, v);
  refresh();
}

void Worker::refresh() { scan_.read(min_, max_); }

bool Worker::canBeat(double bound, std::uint64_t first, bool forMax) const {
  const Extreme& e = forMax ? max_ : min_;
  if (e.none()) return true;
  if (forMax ? bound > e.v : bound < e.v) return true;
  return bound == e.v && e.v == 0 && first < e.at;
}

bool Worker::overBudget(Clock::time_point deadline) {
  if (deadline == Clock::time_point::min()) return true;
  if (++visits_ % kClockEvery != 0) return false;
  if (main_ && visits_ % (2 * kClockEvery) == 0) {
    scan_.look();
    scan_.tick();
  }
  return Clock::now() > deadline;
}

std::uint64_t Worker::firstIn(const Stretch& part, double budget) {
  const auto deadline = after(budget);
  const BoundedScanFunction& f = scan_.f();
  const WalkGrid& grid = scan_.grid();
  stack_.clear();
  stack_.push_back(part);
  while (!stack_.empty() && !scan_.over()) {
    if (overBudget(deadline)) return drain(true);
    const Stretch s = stack_.back();
    stack_.pop_back();
    if (f.bounds(s.from, s.to).undefined) {
      settle(s.count);
      continue;
    }
    if (s.count <= scan_.leaf()) {
      evaluate(s.first, std::size_t(s.count));
      settle(s.count);
      std::uint64_t found = kNone;
      for (std::size_t k = 0; k < s.count; ++k)
        if (defined(k)) {
          if (found == kNone) found = s.first + k;
          take(s.first + k, v_[k]);
        }
      if (found != kNone) return found;
      continue;
    }
    const std::uint64_t left = s.count / 2;
    stack_.push_back({s.first + left, s.count - left, grid.at(s.first + left), s.to});
    stack_.push_back({s.first, left, s.from, grid.at(s.first + left - 1)});
  }
  return kNone;
}

std::uint64_t Worker::drain(bool firstOnly) {
  while (!stack_.empty() && !scan_.over()) {
    const Stretch s = stack_.back();
    stack_.pop_back();
    for (std::uint64_t first = s.first, end = s.first + s.count; first < end && !scan_.over(); first += kMaxLeaf) {
      const std::size_t n = std::size_t(std::min<std::uint64_t>(kMaxLeaf, end - first));
      evaluate(first, n);
      settle(n);
      std::uint64_t found = kNone;
      for (std::size_t k = 0; k < n; ++k)
        if (defined(k)) {
          if (found == kNone) found = first + k;
          take(first + k, v_[k]);
        }
      if (firstOnly && found != kNone) {
        stack_.clear();
        return found;
      }
      if (main_) {
        scan_.look();
        scan_.tick();
      }
    }
  }
  stack_.clear();
  return kNone;
}

void Worker::sweep() {
  Stretch part{0, 0, 0, 0};
  double budget = 0;
  while (!scan_.over() && scan_.nextPart(part, budget)) {
    const auto deadline = after(budget);
    stack_.push_back(part);
    while (!stack_.empty() && !scan_.over()) {
      if (overBudget(deadline)) {
        drain(false);
        break;
      }
      const Stretch s = stack_.back();
      stack_.pop_back();
      visit(s);
    }
    stack_.clear();
  }
}

void Worker::visit(const Stretch& s) {
  if (visits_ % 256 == 0) refresh();
  const BoundedScanFunction& f = scan_.f();
  const double from = s.from, to = s.to;
  const StretchBounds b = f.bounds(from, to);
  if (b.undefined) {
    settle(s.count);
    return;
  }
  const bool wantMax = canBeat(b.hi, s.first, true), wantMin = canBeat(b.lo, s.first, false);
  if (!wantMax && !wantMin) {
    settle(s.count);
    return;
  }
  if (s.count <= scan_.leaf()) {
    evaluate(s.first, std::size_t(s.count));
    for (std::size_t k = 0; k < s.count; ++k)
      if (defined(k)) take(s.first + k, v_[k]);
    settle(s.count);
    return;
  }
  // Values that rise or fall from point to point are bounded: a stretch whose bounds are not
  // (a pole inside, say) is split at once.
  const bool bounded = std::isfinite(b.lo) && std::isfinite(b.hi);
  if (f.order && bounded) {
    const StretchOrder o = f.order(from, to, scan_.gap(from, to));
    if (o != StretchOrder::unknown && ends(s, o == StretchOrder::rising, wantMax, wantMin, b.defined)) {
      settle(s.count);
      return;
    }
  }
  if (!bounded && aroundPole(s)) return;
  const std::uint64_t left = s.count / 2;
  const WalkGrid& grid = scan_.grid();
  stack_.push_back({s.first + left, s.count - left, grid.at(s.first + left), to});
  stack_.push_back({s.first, left, from, grid.at(s.first + left - 1)});
}

bool Worker::ends(const Stretch& s, bool rising, bool wantMax, bool wantMin, bool allDefined) {
  // Rising: the least value at the first defined point, the greatest at the last; falling
  // the other way round.
  const bool wantFirst = rising ? wantMin : wantMax, wantLast = rising ? wantMax : wantMin;
  const std::size_t k = allDefined ? 1 : kEnds;
  std::uint64_t at[2 * kEnds] = {};
  std::size_t n = 0;
  if (wantFirst)
    for (std::size_t i = 0; i < k; ++i) at[n++] = s.first + i;
  const std::size_t firstEnd = n;
  if (wantLast)
    for (std::size_t i = k; i-- > 0;) at[n++] = s.first + s.count - 1 - i;
  evaluateAt(at, n);
  std::size_t head = 0, tail = n;
  if (wantFirst) {
    while (head < firstEnd && !defined(head)) ++head;
    if (head == firstEnd) return false;
  }
  if (wantLast) {
    while (tail > firstEnd && !defined(tail - 1)) --tail;
    if (tail == firstEnd) return false;
  }
  if (wantFirst) take(at[head], v_[head]);
  if (wantLast) take(at[tail - 1], v_[tail - 1]);
  return true;
}

bool Worker::aroundPole(const Stretch& s) {
  // Near a pole p the values go as c / (x - p), their reciprocals as (x - p) / c; near a
  // logarithm's pole as log |x - p|, their exponentials as |x - p|. Either way the ends'
  // values point to p: values of either sign (a pole between its branches) by their
  // reciprocals, negative ones (a logarithm's) by their exponentials, positive ones by their
  // reciprocals. The stretch is halved, and where they point a few points are split off the
  // half that holds them: if the guess was right, its parts on either side hold no pole, and
  // the guess is the better the nearer the pole (as a secant's).
  const std::uint64_t r = scan_.leaf() / 2, last = s.first + s.count - 1;
  if (s.count < 8 * r) return false;
  const std::uint64_t at[2] = {s.first, last};
  evaluateAt(at, 2);
  if (!defined(0) || !defined(1) || v_[0] == 0 || v_[1] == 0) return false;
  const bool logarithm = v_[0] < 0 && v_[1] < 0;
  const double h0 = logarithm ? std::exp(v_[0]) : 1 / std::fabs(v_[0]);
  const double h1 = logarithm ? std::exp(v_[1]) : 1 / std::fabs(v_[1]);
  const double part = h0 / (h0 + h1);
  if (!(part >= 0 && part <= 1)) return false;
  const std::uint64_t guess = s.first + std::uint64_t(part * double(s.count - 1));
  const std::uint64_t mid = s.first + s.count / 2;
  // The half that holds the guess, and the part of it split off: [lo, hi], within the half
  // and off its ends.
  const bool inLeft = guess < mid;
  const std::uint64_t a = inLeft ? s.first : mid, b = inLeft ? mid - 1 : last;
  const std::uint64_t lo = std::clamp(guess - std::min(guess, r), a + 1, b - 2 * r - 1), hi = lo + 2 * r;
  const WalkGrid& grid = scan_.grid();
  const double atLo = grid.at(lo), atHi = grid.at(hi);
  // Pushed last to first, so that they are taken in walk order.
  if (inLeft) stack_.push_back({mid, last - mid + 1, grid.at(mid), s.to});
  stack_.push_back({hi + 1, b - hi, grid.at(hi + 1), inLeft ? grid.at(b) : s.to});
  stack_.push_back({lo, hi - lo + 1, atLo, atHi});
  stack_.push_back({a, lo - a, inLeft ? s.from : grid.at(a), grid.at(lo - 1)});
  if (!inLeft) stack_.push_back({s.first, mid - s.first, s.from, grid.at(mid - 1)});
  return true;
}

}  // namespace

ScanOutcome plainScan(const WalkRange& range, const Values& values, ScanFound& found,
                      const std::function<bool(double)>& goOn) {
  const PlainAnswer p = plainWalk(range, values, goOn);
  if (p.stopped) return ScanOutcome::stopped;
  if (!p.found) return ScanOutcome::none;
  found.j = p.jx;
  found.min = p.min.v;
  found.max = p.max.v;
  return ScanOutcome::found;
}

ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double)>& goOn, const ScanTuning& tuning) {
  if (range.direction != WalkDirection::up) return ScanOutcome::unfinished;
  const WalkGrid grid(range);
  if (!grid.made() || grid.size() < std::max<std::uint64_t>(tuning.minPoints, 1)) return ScanOutcome::unfinished;
  return Scan(range, grid, f, goOn, tuning).run(found);
}

ScanOutcome boundedScan(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                        const std::function<bool(double)>& goOn) {
  return boundedScan(range, f, found, goOn, ScanTuning{});
}

ScanOutcome scanExtremes(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                         const std::function<bool(double)>& goOn, const ScanTuning& tuning) {
  const ScanOutcome o = boundedScan(range, f, found, goOn, tuning);
  return o == ScanOutcome::unfinished ? plainScan(range, f.values, found, goOn) : o;
}

ScanOutcome scanExtremes(const WalkRange& range, const BoundedScanFunction& f, ScanFound& found,
                         const std::function<bool(double)>& goOn) {
  return scanExtremes(range, f, found, goOn, ScanTuning{});
}
