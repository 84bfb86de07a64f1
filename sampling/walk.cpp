#include "sampling/walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "sampling/progress.h"

namespace {

constexpr std::size_t kRun = 256;  // points guessed and checked at a time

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

// The same points, made faster. Repeated addition is a chain: each point waits for the one
// before. Instead, a run of points is guessed at once as x + j * d, d being the true
// increment of the run's first step, and then every link is checked independently: where
// c[j] + step == c[j + 1] for every j, the guesses are exactly the points the chain makes.
// Within one binade the guesses are exact (a step adds the same increment to every point
// of a binade); a run ends at the first link that fails, and the next run starts from the
// true next point there. Only for walks that cannot get stuck (see WalkPoints).
template <bool up>
std::size_t byRuns(double* xs, std::size_t room, double& point, double end, double step, bool& over) {
  std::size_t n = 0;
  double x = point;
  while (n < room) {
    if (!(up ? x <= end : x >= end)) {
      over = true;
      break;
    }
    const double d = (x + step) - x;
    const std::size_t len = std::min(kRun, room - n);
    double* c = xs + n;
    // c[0] is x itself, not x + 0 * d: for x = -0 that sum is +0.
    c[0] = x;
    for (std::size_t j = 1; j < len; ++j) c[j] = x + static_cast<double>(static_cast<std::int32_t>(j)) * d;
    // good: how many guesses are points of the walk.
    std::size_t good = len;
    for (std::size_t j = 0; j + 1 < len; j += 32) {
      const std::size_t e = std::min<std::size_t>(j + 32, len - 1);
      // A link holds when the difference is zero; or-ing the differences' bits checks 32
      // links at once (and vectorises, where comparisons do not).
      std::uint64_t bits = 0;
      for (std::size_t k = j; k < e; ++k) {
        const double t = (c[k] + step) - c[k + 1];
        std::uint64_t b;
        std::memcpy(&b, &t, sizeof b);
        bits |= b;
      }
      if ((bits << 1) != 0) {  // some difference is not +-0
        std::size_t k = j;
        while (k < e && c[k] + step == c[k + 1]) ++k;
        if (k < e) {
          good = k + 1;
          break;
        }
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

}  // namespace

WalkPoints::WalkPoints(double start, double end, double step, WalkDirection direction)
    : x_(start), end_(end), step_(step), up_(direction == WalkDirection::up) {
  // Adding the step moves every point of the range, with room to spare, so no point of
  // the walk repeats: guessing runs is safe. Otherwise (huge points, odd steps) one by one.
  const double far = std::max(std::fabs(start), std::fabs(end));
  byRuns_ = std::isfinite(far) && step > 0 && ulpOf(far) < step && std::isfinite(step);
}

std::size_t WalkPoints::fill(double* xs) {
  if (over_) return 0;
  bool over = false;
  std::size_t n;
  if (byRuns_)
    n = up_ ? byRuns<true>(xs, kWalkBlock, x_, end_, step_, over)
            : byRuns<false>(xs, kWalkBlock, x_, end_, -step_, over);
  else
    n = up_ ? pointByPoint<true>(xs, kWalkBlock, x_, end_, step_, over)
            : pointByPoint<false>(xs, kWalkBlock, x_, end_, -step_, over);
  if (over || n < kWalkBlock) over_ = true;
  return n;
}

namespace {

constexpr std::size_t kChunk = 512;                        // points per piece of compute work
constexpr std::uint64_t kPiecesPerBlock = kWalkBlock / kChunk;
static_assert(kWalkBlock % kChunk == 0);

// A block handed out for computing, in the slot of its number.
struct alignas(64) Job {
  const double* xs = nullptr;
  std::size_t n = 0;
  std::uint32_t pieces = 0;
  int slot = 0;
  alignas(64) std::atomic<std::uint32_t> done{0};  // pieces finished
};

// Pieces are numbered across blocks: piece p of block b is b * kPiecesPerBlock + p.
struct Shared {
  const WalkCompute* compute = nullptr;
  Job jobs[kWalkSlots];
  alignas(64) std::atomic<std::uint64_t> next{0};       // the next piece to claim
  alignas(64) std::atomic<std::uint64_t> available{0};  // pieces below this are published
  alignas(64) std::atomic<std::uint64_t> published{0};  // blocks made and published
  std::atomic<bool> over{false};                        // no block after the published ones
  std::atomic<bool> making{false};                      // held by the thread making a block
  alignas(64) std::atomic<std::uint64_t> consumed{0};   // blocks consumed: their slots are free
  std::atomic<bool> stop{false};
  alignas(64) std::atomic<std::uint64_t> wake{0};       // moves whenever either thread may proceed
};

void wakeUp(Shared& s) {
  s.wake.fetch_add(1, std::memory_order_acq_rel);
  s.wake.notify_all();
}

// Claims the next published piece; false when every published piece is claimed.
bool claim(Shared& s, std::uint64_t& piece) {
  std::uint64_t p = s.next.load(std::memory_order_relaxed);
  for (;;) {
    if (p >= s.available.load(std::memory_order_acquire)) return false;
    if (s.next.compare_exchange_weak(p, p + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
      piece = p;
      return true;
    }
  }
}

void runPiece(Shared& s, std::uint64_t piece) {
  Job& job = s.jobs[(piece / kPiecesPerBlock) % kWalkSlots];
  // Once the last piece is counted done, the block may be consumed and its slot reused at
  // once: nothing of the job but its counter is read after the count.
  const std::uint32_t pieces = job.pieces;
  const std::size_t begin = (piece % kPiecesPerBlock) * kChunk;
  const std::size_t end = std::min(job.n, begin + kChunk);
  (*s.compute)(job.slot, job.xs, begin, end);
  if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) job.done.notify_all();
}

// Publishes block `block`, whose n points are in xs: its pieces may be claimed.
void publish(Shared& s, std::uint64_t block, const double* xs, std::size_t n) {
  Job& job = s.jobs[block % kWalkSlots];
  job.xs = xs;
  job.n = n;
  job.pieces = static_cast<std::uint32_t>((n + kChunk - 1) / kChunk);
  job.slot = static_cast<int>(block % kWalkSlots);
  job.done.store(0, std::memory_order_relaxed);
  s.available.store(block * kPiecesPerBlock + job.pieces, std::memory_order_release);
  s.published.store(block + 1, std::memory_order_release);
  wakeUp(s);
}

// Makes and publishes the next block if its slot is free (the blocks stay at most
// kWalkSlots ahead of the consumer) and no other thread is making one. The points are made
// by one thread at a time, in order; `making` hands the walk's state from one to the next.
bool tryMake(Shared& s, WalkPoints& points, double* storage) {
  if (s.making.exchange(true, std::memory_order_acquire)) return false;
  bool made = false;
  const std::uint64_t block = s.published.load(std::memory_order_relaxed);
  if (!s.over.load(std::memory_order_relaxed) &&
      block < s.consumed.load(std::memory_order_acquire) + kWalkSlots) {
    double* xs = storage + (block % kWalkSlots) * kWalkBlock;
    const std::size_t n = points.fill(xs);
    if (n > 0) publish(s, block, xs, n);
    if (n == 0 || points.over()) {
      s.over.store(true, std::memory_order_release);
      wakeUp(s);
    }
    made = true;
  }
  s.making.store(false, std::memory_order_release);
  return made;
}

// The worker makes the blocks whenever a slot is free, and computes pieces; the calling
// thread consumes, computes pieces, and makes a block itself only when it would otherwise
// wait for one. So the two sequential parts of a walk, making points and consuming them,
// run side by side, and a walk still moves while the worker is held up.
void workerLoop(Shared& s, WalkPoints& points, double* storage) {
  for (;;) {
    const std::uint64_t seen = s.wake.load(std::memory_order_acquire);
    if (s.stop.load(std::memory_order_acquire)) return;
    if (tryMake(s, points, storage)) continue;
    std::uint64_t piece;
    if (claim(s, piece))
      runPiece(s, piece);
    else
      s.wake.wait(seen, std::memory_order_acquire);
  }
}

}  // namespace

std::uint64_t orderedWalk(double start, double end, double step, WalkDirection direction,
                          const WalkCompute& compute, const WalkConsume& consume,
                          WalkOptions options) {
  WalkPoints points(start, end, step, direction);
  std::unique_ptr<double[]> storage(new double[kWalkSlots * kWalkBlock]);
  double* const first = storage.get();

  std::size_t n0 = points.fill(first);
  if (n0 == 0) return 0;
  // On the calling thread alone: block after block in the first slot.
  auto alone = [&] {
    std::uint64_t consumed = 0;
    for (std::size_t n = n0; n > 0; n = points.fill(first)) {
      compute(0, first, 0, n);
      if (!consume(0, first, n)) break;
      consumed += n;
    }
    return consumed;
  };
  if (points.over()) return alone();  // one block: no thread

  std::optional<ProgressLine> line;
  if (options.progress) line.emplace();
  const double span = direction == WalkDirection::up ? end - start : start - end;

  Shared shared;
  shared.compute = &compute;
  publish(shared, 0, first, n0);
  std::jthread worker;
  try {
    worker = std::jthread([&] { workerLoop(shared, points, storage.get()); });
  } catch (const std::system_error&) {  // no thread to be had: the same walk, on one core
    return alone();
  }

  std::uint64_t consumed = 0;
  for (std::uint64_t block = 0;; ++block) {
    // Wait for the block to be made (or for the walk to be over).
    for (;;) {
      const std::uint64_t seen = shared.wake.load(std::memory_order_acquire);
      if (shared.published.load(std::memory_order_acquire) > block) break;
      if (shared.over.load(std::memory_order_acquire) &&
          shared.published.load(std::memory_order_acquire) <= block)
        goto finished;
      if (!tryMake(shared, points, storage.get())) shared.wake.wait(seen, std::memory_order_acquire);
    }
    // Compute pieces (of this block or later ones) until every piece of the block is done.
    Job& job = shared.jobs[block % kWalkSlots];
    for (;;) {
      const std::uint32_t d = job.done.load(std::memory_order_acquire);
      if (d == job.pieces) break;
      std::uint64_t piece;
      if (claim(shared, piece))
        runPiece(shared, piece);
      else
        job.done.wait(d, std::memory_order_acquire);
    }
    if (!consume(job.slot, job.xs, job.n)) break;
    consumed += job.n;
    if (line) {
      const double last = job.xs[job.n - 1];
      const double done = direction == WalkDirection::up ? last - start : start - last;
      line->update(span > 0 ? done / span : 1.0, consumed);
    }
    shared.consumed.store(block + 1, std::memory_order_release);
    wakeUp(shared);  // the block's slot is free for the worker: nothing of it is read after this
  }
finished:
  shared.stop.store(true, std::memory_order_release);
  wakeUp(shared);
  return consumed;
}
