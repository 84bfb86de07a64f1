#include "sampling/walk.h"

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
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
__attribute__((target_clones("avx512f", "avx2", "default"))) void runOfPoints(double* c, int m, double x,
                                                                              double d) {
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

namespace {

// xs[q] = x + (j0 + q) * d for q in [from, m), m <= kWalkPiece: the points of one run by
// their index in it. j0 + q is a whole number below 2^53, so adding it as a double is exact
// (and q is an int, which the vector units convert).
__attribute__((target_clones("avx512f", "avx2", "default"))) void pointsOfRun(double* xs, int from, int m,
                                                                              double x, double d, double j0) {
  for (int q = from; q < m; ++q) xs[q] = x + (j0 + double(q)) * d;
}

}  // namespace

void WalkGrid::fill(std::uint64_t k, double* xs, std::size_t n) const {
  auto s = std::upper_bound(segments_.begin(), segments_.end(), k,
                            [](std::uint64_t i, const Segment& g) { return i < g.first; });
  --s;
  for (std::size_t i = 0; i < n; ++s) {
    const std::uint64_t next = s + 1 != segments_.end() ? (s + 1)->first : size_;
    const std::size_t m = std::size_t(std::min<std::uint64_t>(n - i, next - (k + i)));
    const std::uint64_t j0 = k + i - s->first;
    int from = 0;
    if (j0 == 0) {  // the run's first point itself: x + 0 * d would turn -0 into +0
      xs[i] = s->x;
      from = 1;
    }
    // In turns of at most kWalkPiece points.
    for (std::size_t q = 0; q < m; q += kWalkPiece, from = 0) {
      const int turn = int(std::min<std::size_t>(kWalkPiece, m - q));
      pointsOfRun(xs + i + q, from, turn, s->x, s->d, double(j0 + q));
    }
    i += m;
  }
}

void WalkPiece::fill(double* xs) const {
  if (xs_)
    std::copy(xs_, xs_ + n_, xs);
  else
    grid_->fill(first_, xs, n_);
}

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

namespace walk_detail {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Pieces timed on the calling thread before the walk decides how to go on.
constexpr std::uint64_t kTimedPieces = 4;
// A walk whose rest would take less than this alone stays on the calling thread without
// measuring anything: starting the other threads (once in a process) and waking them costs
// about as much on a loaded machine, and sharing could win back little more.
constexpr double kShortWalkSeconds = 2e-3;
// A batch hands on at most this part of its work,
constexpr double kHandoffShare = 0.02;
// and every thread gets at least this many batches (the last batches of a walk keep only
// some threads busy).
constexpr double kBatchesPerThread = 8;
constexpr std::size_t kMaxBatch = 256;
// Batches in flight: at least this many per thread, and enough for this much work. A
// batch that is late (its thread descheduled by other work on the machine, for a few
// milliseconds) holds up the ordered consume; meanwhile the other threads go on with the
// batches after it, as far as these reach (this much work for each thread), and the
// consume catches up when it comes.
constexpr std::size_t kTokensPerThread = 4;
constexpr double kSlackSeconds = 0.02;
// What the batches in flight keep (their `Out`s, and their points where there is no grid)
// takes at most this much room.
constexpr std::size_t kRoom = std::size_t(8) << 20;

// One arena per thread count, made once and kept for the process (walks are many, arenas few).
// No more threads than the pool has (it is made for the cores usable when it is first
// used, and asking for more only gets a warning).
tbb::task_arena& arenaFor(unsigned threads) {
  threads = std::min(threads, unsigned(std::max(1, tbb::info::default_concurrency())));
  static std::mutex mutex;
  // Never freed: the arenas live as long as the process (freeing them as it ends would race
  // with the pool's own ending).
  static auto* const arenas = new std::map<unsigned, tbb::task_arena*>;
  const std::lock_guard lock(mutex);
  tbb::task_arena*& arena = (*arenas)[threads];
  if (!arena) arena = new tbb::task_arena(int(threads));
  return *arena;
}

struct Batch {
  std::uint64_t number = 0;  // batches in walk order, from 0
  std::uint64_t first = 0;   // its first piece
  std::size_t count = 0;     // its pieces
};

// The pipeline every shared walk runs: batches handed out in order, computed by any thread,
// consumed in order by one thread at a time, at most `tokens` of them in flight.
template <typename Hand, typename Work, typename Use>
void pipeline(unsigned threads, std::size_t tokens, Hand&& hand, Work&& work, Use&& use) {
  arenaFor(threads).execute([&] {
    tbb::parallel_pipeline(tokens, tbb::make_filter<void, Batch>(tbb::filter_mode::serial_in_order, hand) &
                                       tbb::make_filter<Batch, Batch>(tbb::filter_mode::parallel, work) &
                                       tbb::make_filter<Batch, void>(tbb::filter_mode::serial_in_order, use));
  });
}

// The hand-off measured: batches with no work at all go through the same pipeline, so that
// its whole time is the cost of handing them on; that time on every thread, per batch,
// bounds what handing on one batch costs the threads. A first round starts the threads and
// is not counted.
double measureHandoff(unsigned threads) {
  const std::size_t tokens = kTokensPerThread * threads;
  double each = INFINITY;
  for (const std::uint64_t batches : {2 * tokens, 4 * tokens}) {
    std::uint64_t next = 0, seen = 0;
    const auto t0 = Clock::now();
    pipeline(
        threads, tokens,
        [&](tbb::flow_control& fc) {
          if (next == batches) fc.stop();
          const Batch b{next, next, 1};
          ++next;
          return b;
        },
        [](Batch b) { return b; }, [&](Batch b) { seen += b.count; });
    each = seen == batches ? secondsSince(t0) * threads / double(batches) : INFINITY;
  }
  return each;
}

std::mutex reportMutex;
WalkReport report;

// How a walk goes on after its first pieces: alone, or shared in batches of `batch`
// pieces, `tokens` batches in flight.
struct Plan {
  bool share = false;
  std::size_t batch = 1, tokens = 1;
};

// From the measured costs: the work of a piece (its points and compute, on one thread) and
// the hand-off of a batch. Batches big enough that the hand-off is at most kHandoffShare of
// their work, and small enough that every thread gets kBatchesPerThread of them; then the
// time shared (the work spread over the threads, the hand-offs, and the last batch, which
// one thread may finish alone) against the time alone. `keeps`: the bytes a piece in
// flight keeps.
Plan planFor(double pieces, unsigned threads, double piece, double handoff, std::size_t keeps,
             std::size_t batch = 0) {
  Plan plan;
  const std::size_t fewest = kTokensPerThread * threads;
  const double roomy =
      std::max(1.0, std::floor(double(kRoom) / double(fewest * std::max<std::size_t>(keeps, 1))));
  if (batch == 0) {
    double b = std::ceil(handoff / (kHandoffShare * std::max(piece, 1e-9)));
    b = std::min({b, double(kMaxBatch), roomy, std::floor(pieces / (kBatchesPerThread * threads))});
    batch = std::size_t(std::max(1.0, b));
  }
  plan.batch = batch;
  const double slack = std::ceil(kSlackSeconds * threads / (double(batch) * std::max(piece, 1e-9)));
  const double most = std::floor(double(kRoom) / double(batch * std::max<std::size_t>(keeps, 1)));
  plan.tokens = std::size_t(std::max(double(fewest), std::min(slack, most)));
  const double b = double(batch);
  const double alone = pieces * piece;
  const double shared = (pieces * piece + pieces / b * handoff) / threads + b * piece + handoff;
  plan.share = shared < 0.8 * alone;
  return plan;
}

// One walk and its three ways to go: all on the calling thread (alone), the first pieces on
// the calling thread, timed, to tell whether sharing pays (start), and the rest shared by
// the threads (shared). The points and the order of consuming are the same in each.
class Walk {
 public:
  Walk(const WalkRange& range, const Reserve& reserve, const Compute& compute, const Consume& consume)
      : range_(range),
        points_(range),
        grid_(range),
        xs_(new double[kWalkPiece]),
        reserve_(reserve),
        compute_(compute),
        consume_(consume),
        up_(range.direction == WalkDirection::up),
        span_(up_ ? range.end - range.start : range.start - range.end) {}

  std::uint64_t consumed() const { return consumed_; }
  // A walk of a few pieces.
  bool fewPieces() const { return !(span_ / range_.step >= double(2 * kTimedPieces * kWalkPiece)); }
  // The pieces left after the first ones, about.
  double piecesLeft() const {
    const double all = grid_.made() ? double(grid_.size()) : span_ / range_.step;
    return std::max(0.0, all / double(kWalkPiece) - double(alone_));
  }
  // What a piece in flight keeps, besides its `Out`.
  std::size_t keeps() const { return grid_.made() ? 0 : kWalkPiece * sizeof(double); }

  // The rest of the walk on the calling thread, piece after piece.
  void alone() {
    reserve_(1);
    double* const xs = xs_.get();
    for (std::size_t n; (n = points_.fill(xs, kWalkPiece)) > 0;) {
      compute_(0, {xs, n});
      if (!take(0, WalkPiece(xs, n))) break;
    }
  }

  // One more piece on this thread, after start(); false when the walk is over.
  bool step() {
    double* const xs = xs_.get();
    const std::size_t n = points_.fill(xs, kWalkPiece);
    if (n == 0) return false;
    compute_(0, {xs, n});
    ++alone_;
    return take(0, WalkPiece(xs, n)) && !points_.over();
  }

  // The first pieces on this thread alone, timed: the work of a piece is the least that
  // making its points and computing it took over kTimedPieces pieces (the first two also
  // pay for first touches of memory and code: page faults, tens of microseconds each on
  // some virtual machines, and cold caches). Returns false when the walk is over.
  bool start(double& piece) {
    reserve_(1);
    double* const xs = xs_.get();
    piece = INFINITY;
    for (; alone_ < kTimedPieces; ++alone_) {
      const auto t0 = Clock::now();
      const std::size_t n = points_.fill(xs, kWalkPiece);
      if (n == 0) return false;
      compute_(0, {xs, n});
      piece = std::min(piece, secondsSince(t0));
      if (!take(0, WalkPiece(xs, n)) || points_.over()) return false;
    }
    return true;
  }

  // The rest of the walk shared by `threads` threads, the calling one too, as planned:
  // batch k takes the slots (k % tokens) * batch onwards (no more than `tokens` batches are
  // in flight, and they end in order). The points of a piece are made where it is computed,
  // from the grid; where there is no grid, where its batch is handed out, kept in its slot.
  void shared(unsigned threads, const Plan& plan, double piece) {
    const std::size_t tokens = plan.tokens, batch = plan.batch;
    reserve_(tokens * batch);
    const bool byGrid = grid_.made();
    const std::uint64_t total =
        byGrid ? (grid_.size() + kWalkPiece - 1) / kWalkPiece : std::numeric_limits<std::uint64_t>::max();
    std::unique_ptr<double[]> kept;  // the points of the pieces in flight, without a grid
    std::vector<std::size_t> sizes;
    // The first and last point of each piece in flight, from its compute (for consume).
    const std::unique_ptr<double[]> ends(new double[2 * tokens * batch]);
    if (!byGrid) {
      kept.reset(new double[tokens * batch * kWalkPiece]);
      sizes.resize(tokens * batch);
    }
    auto slotOf = [&](const Batch& b, std::size_t j) { return std::size_t(b.number % tokens) * batch + j; };
    auto sizeOf = [&](std::uint64_t p, std::size_t slot) {
      return byGrid ? std::size_t(std::min<std::uint64_t>(kWalkPiece, grid_.size() - p * kWalkPiece))
                    : sizes[slot];
    };
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> workNanoseconds{0};
    std::uint64_t next = alone_, numbered = 0;
    const auto t0 = Clock::now();
    pipeline(
        threads, tokens,
        [&](tbb::flow_control& fc) -> Batch {
          if (stop.load(std::memory_order_relaxed) || next >= total || (!byGrid && points_.over())) {
            fc.stop();
            return {};
          }
          Batch b{numbered++, next, 0};
          if (byGrid) {
            b.count = std::size_t(std::min<std::uint64_t>(batch, total - next));
          } else {
            while (b.count < batch) {
              const std::size_t slot = slotOf(b, b.count);
              const std::size_t n = points_.fill(kept.get() + slot * kWalkPiece, kWalkPiece);
              if (n == 0) break;
              sizes[slot] = n;
              ++b.count;
              if (points_.over()) break;
            }
          }
          next += b.count;
          return b;
        },
        [&](Batch b) {
          if (stop.load(std::memory_order_relaxed)) return b;
          const auto w0 = Clock::now();
          alignas(64) double xs[kWalkPiece];
          for (std::size_t j = 0; j < b.count; ++j) {
            const std::size_t slot = slotOf(b, j);
            const std::uint64_t p = b.first + j;
            const std::size_t n = sizeOf(p, slot);
            if (byGrid) {
              grid_.fill(p * kWalkPiece, xs, n);
              ends[2 * slot] = xs[0];
              ends[2 * slot + 1] = xs[n - 1];
              compute_(slot, {xs, n});
            } else {
              compute_(slot, {kept.get() + slot * kWalkPiece, n});
            }
          }
          workNanoseconds.fetch_add(
              std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - w0).count(),
              std::memory_order_relaxed);
          return b;
        },
        [&](Batch b) {
          for (std::size_t j = 0; j < b.count && !stop.load(std::memory_order_relaxed); ++j) {
            const std::size_t slot = slotOf(b, j);
            const std::uint64_t p = b.first + j;
            const std::size_t n = sizeOf(p, slot);
            const WalkPiece w = byGrid
                                    ? WalkPiece(grid_, p * kWalkPiece, n, ends[2 * slot], ends[2 * slot + 1])
                                    : WalkPiece(kept.get() + slot * kWalkPiece, n);
            // The progress line once a batch: reading the clock costs as much as a piece here.
            if (!take(slot, w, j + 1 == b.count)) stop.store(true, std::memory_order_relaxed);
          }
        });
    const WalkReport r{threads,
                       batch,
                       tokens,
                       numbered,
                       next - alone_,
                       piece,
                       handoffSeconds(threads),
                       secondsSince(t0),
                       double(workNanoseconds.load()) * 1e-9};
    const std::lock_guard lock(reportMutex);
    report = r;
  }

 private:
  // Consumes one piece, then shows the progress made if `show`; false once the walk is to end.
  bool take(std::size_t slot, const WalkPiece& piece, bool show = true) {
    if (!consume_(slot, piece)) return false;
    consumed_ += piece.size();
    if (show) {
      const double last = piece.back();
      const double done = up_ ? last - range_.start : range_.start - last;
      line_.update(span_ > 0 ? done / span_ : 1.0, consumed_);
    }
    return true;
  }

  const WalkRange range_;
  WalkPoints points_;  // the points made one piece after the other: alone, and without a grid
  const WalkGrid grid_;
  const std::unique_ptr<double[]> xs_;  // the points of the piece walked alone
  const Reserve& reserve_;
  const Compute& compute_;
  const Consume& consume_;
  const bool up_;
  const double span_;
  ProgressLine line_;
  std::uint64_t consumed_ = 0;
  std::uint64_t alone_ = 0;  // pieces walked by start
};

}  // namespace

namespace {

// The hand-offs measured so far, by thread count (never freed: a measurement may still run
// on a helper thread as the process ends).
std::mutex measuredMutex;
auto* const measured = new std::map<unsigned, double>;

bool handoffKnown(unsigned threads) {
  const std::lock_guard lock(measuredMutex);
  return measured->count(threads) != 0;
}

}  // namespace

double handoffSeconds(unsigned threads) {
  const std::lock_guard lock(measuredMutex);
  auto [it, fresh] = measured->emplace(threads, 0.0);
  if (fresh) it->second = measureHandoff(threads);
  return it->second;
}

std::uint64_t walk(const WalkRange& range, const Options& options, const Reserve& reserve,
                   const Compute& compute, const Consume& consume, std::size_t outSize) {
  Walk w(range, reserve, compute, consume);
  if (options.threads <= 1 || w.fewPieces()) {  // one core, or a walk of a few pieces
    w.alone();
    return w.consumed();
  }
  double piece = 0;
  if (!w.start(piece)) return w.consumed();
  const double left = w.piecesLeft();
  // A walk whose whole rest costs less than starting to share stays here unmeasured.
  if (options.adaptive && left * piece < kShortWalkSeconds) {
    w.alone();
    return w.consumed();
  }
  // The first time in the process, starting the threads and measuring the hand-off takes a
  // millisecond or two: a helper thread does it while this one walks on alone.
  if (options.adaptive && !handoffKnown(options.threads)) {
    std::atomic<bool> ready{false};
    std::thread helper;
    try {
      helper = std::thread([&] {
        handoffSeconds(options.threads);
        ready.store(true, std::memory_order_release);
      });
    } catch (const std::system_error&) {  // no thread to be had: measured here, below
      ready = true;
    }
    bool more = true;
    while (more && !ready.load(std::memory_order_acquire)) more = w.step();
    if (helper.joinable()) helper.join();
    if (!more) return w.consumed();
  }
  const Plan plan = planFor(w.piecesLeft(), options.threads, piece, handoffSeconds(options.threads),
                            outSize + w.keeps(), options.batch);
  if (options.adaptive && !plan.share)
    w.alone();
  else
    w.shared(options.threads, plan, piece);
  return w.consumed();
}

}  // namespace walk_detail

WalkReport lastWalkReport() {
  const std::lock_guard lock(walk_detail::reportMutex);
  return walk_detail::report;
}
