#include "expression/walk.h"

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

#include "expression/progress.h"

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
    for (std::size_t j = 0; j < len; ++j) c[j] = x + static_cast<double>(static_cast<std::int32_t>(j)) * d;
    // good: how many guesses are points of the walk (c[0] is x itself).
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

// Pieces are numbered across blocks: piece p of block b is b * kPiecesPerBlock + p. The
// calling thread publishes blocks in order, each as soon as its points are made, so up to
// two blocks wait to be computed while it consumes a third: the worker always finds work.
struct Shared {
  const WalkCompute* compute = nullptr;
  Job jobs[kWalkSlots];
  alignas(64) std::atomic<std::uint64_t> next{0};       // the next piece to claim
  alignas(64) std::atomic<std::uint64_t> available{0};  // pieces below this are published
  alignas(64) std::atomic<std::uint64_t> wake{0};       // moves on each publication and at the end
  std::atomic<bool> stop{false};
};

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
  const std::size_t begin = (piece % kPiecesPerBlock) * kChunk;
  const std::size_t end = std::min(job.n, begin + kChunk);
  (*s.compute)(job.slot, job.xs, begin, end);
  if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.pieces) job.done.notify_all();
}

void workerLoop(Shared& s) {
  for (;;) {
    const std::uint64_t seen = s.wake.load(std::memory_order_acquire);
    if (s.stop.load(std::memory_order_acquire)) return;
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
  auto xsOf = [&](std::uint64_t block) { return storage.get() + (block % kWalkSlots) * kWalkBlock; };
  auto slotOf = [](std::uint64_t block) { return static_cast<int>(block % kWalkSlots); };

  std::size_t sizes[kWalkSlots] = {};
  sizes[0] = points.fill(xsOf(0));
  if (sizes[0] == 0) return 0;
  // On the calling thread alone: block after block in the first slot.
  auto alone = [&] {
    std::uint64_t consumed = 0;
    for (std::size_t n = sizes[0]; n > 0; n = points.fill(xsOf(0))) {
      compute(0, xsOf(0), 0, n);
      if (!consume(0, xsOf(0), n)) break;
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
  auto publish = [&](std::uint64_t block) {
    Job& job = shared.jobs[slotOf(block)];
    job.xs = xsOf(block);
    job.n = sizes[slotOf(block)];
    job.pieces = static_cast<std::uint32_t>((job.n + kChunk - 1) / kChunk);
    job.slot = slotOf(block);
    job.done.store(0, std::memory_order_relaxed);
    shared.available.store(block * kPiecesPerBlock + job.pieces, std::memory_order_release);
    shared.wake.fetch_add(1, std::memory_order_acq_rel);
    shared.wake.notify_all();
  };
  // Computes pieces (of this block or later ones) until every piece of the block is done.
  auto helpUntilDone = [&](std::uint64_t block) {
    Job& job = shared.jobs[slotOf(block)];
    for (;;) {
      const std::uint32_t d = job.done.load(std::memory_order_acquire);
      if (d == job.pieces) return;
      std::uint64_t piece;
      if (claim(shared, piece))
        runPiece(shared, piece);
      else
        job.done.wait(d, std::memory_order_acquire);
    }
  };

  std::jthread worker;
  try {
    worker = std::jthread([&shared] { workerLoop(shared); });
  } catch (const std::system_error&) {  // no thread to be had: the same walk, on one core
    return alone();
  }

  // Blocks are made and published two ahead of the one consumed.
  publish(0);
  bool made = true;  // whether the block after the last published one may exist
  std::uint64_t published = 0;
  auto makeNext = [&] {
    if (!made) return;
    const std::uint64_t block = published + 1;
    sizes[slotOf(block)] = points.fill(xsOf(block));
    if (sizes[slotOf(block)] == 0) {
      made = false;
      return;
    }
    publish(block);
    published = block;
  };
  makeNext();
  std::uint64_t consumed = 0;
  for (std::uint64_t block = 0; block <= published; ++block) {
    makeNext();  // the slot of block - 1 is free again
    helpUntilDone(block);
    const int slot = slotOf(block);
    const std::size_t n = sizes[slot];
    if (!consume(slot, xsOf(block), n)) break;
    consumed += n;
    if (line) {
      const double last = xsOf(block)[n - 1];
      const double done = direction == WalkDirection::up ? last - start : start - last;
      line->update(span > 0 ? done / span : 1.0, consumed);
    }
  }
  shared.stop.store(true, std::memory_order_release);
  shared.wake.fetch_add(1, std::memory_order_acq_rel);
  shared.wake.notify_all();
  return consumed;
}
