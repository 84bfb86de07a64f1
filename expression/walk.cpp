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

constexpr std::size_t kChunk = 1024;  // points per piece of compute work
constexpr std::uint64_t kIndexMask = 0xffffffffu;

// One block handed out for computing. Its pieces are claimed through Shared::ticket.
struct alignas(64) Job {
  const double* xs = nullptr;
  std::size_t n = 0;
  std::uint32_t pieces = 0;
  int slot = 0;
  alignas(64) std::atomic<std::uint32_t> done{0};  // pieces finished
};

struct Shared {
  const WalkCompute* compute = nullptr;
  Job jobs[kWalkSlots];
  // High half: the number of the block being computed (1, 2, ...); low half: the next
  // piece of it to claim. One fetch_add claims a piece and tells which block it is of.
  alignas(64) std::atomic<std::uint64_t> ticket{0};
  alignas(64) std::atomic<bool> stop{false};
};

void runPiece(Shared& s, Job& job, std::uint32_t piece) {
  const std::size_t begin = piece * kChunk;
  const std::size_t end = std::min(job.n, begin + kChunk);
  (*s.compute)(job.slot, job.xs, begin, end);
  if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.pieces) job.done.notify_all();
}

Job& jobOf(Shared& s, std::uint64_t ticket) { return s.jobs[(ticket >> 32) % kWalkSlots]; }

void workerLoop(Shared& s) {
  std::uint64_t exhausted = 0;  // the block whose pieces are all claimed
  for (;;) {
    const std::uint64_t seen = s.ticket.load(std::memory_order_acquire);
    if (s.stop.load(std::memory_order_acquire)) return;
    if ((seen >> 32) == exhausted) {
      s.ticket.wait(seen, std::memory_order_acquire);
      continue;
    }
    const std::uint64_t t = s.ticket.fetch_add(1, std::memory_order_acq_rel);
    Job& job = jobOf(s, t);
    const std::uint32_t piece = static_cast<std::uint32_t>(t & kIndexMask);
    if (piece >= job.pieces) {
      exhausted = t >> 32;
      continue;
    }
    runPiece(s, job, piece);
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
  std::uint64_t consumed = 0;
  auto consumeBlock = [&](std::uint64_t block) {
    const int slot = slotOf(block);
    const std::size_t n = sizes[slot];
    if (!consume(slot, xsOf(block), n)) return false;
    consumed += n;
    if (line) {
      const double last = xsOf(block)[n - 1];
      const double done = direction == WalkDirection::up ? last - start : start - last;
      line->update(span > 0 ? done / span : 1.0, consumed);
    }
    return true;
  };

  Shared shared;
  shared.compute = &compute;
  auto publish = [&](std::uint64_t block) {  // blocks are numbered from 0, tickets from 1
    Job& job = shared.jobs[(block + 1) % kWalkSlots];
    job.xs = xsOf(block);
    job.n = sizes[slotOf(block)];
    job.pieces = static_cast<std::uint32_t>((job.n + kChunk - 1) / kChunk);
    job.slot = slotOf(block);
    job.done.store(0, std::memory_order_relaxed);
    shared.ticket.store((block + 1) << 32, std::memory_order_release);
    shared.ticket.notify_all();
  };
  auto helpAndWait = [&](std::uint64_t block) {
    Job& job = shared.jobs[(block + 1) % kWalkSlots];
    for (;;) {
      const std::uint64_t t = shared.ticket.fetch_add(1, std::memory_order_acq_rel);
      const std::uint32_t piece = static_cast<std::uint32_t>(t & kIndexMask);
      if (piece >= job.pieces) break;
      runPiece(shared, job, piece);
    }
    for (std::uint32_t d; (d = job.done.load(std::memory_order_acquire)) != job.pieces;)
      job.done.wait(d, std::memory_order_acquire);
  };

  std::jthread worker;
  try {
    worker = std::jthread([&shared] { workerLoop(shared); });
  } catch (const std::system_error&) {  // no thread to be had: the same walk, on one core
    return alone();
  }
  publish(0);
  bool stopped = false;
  for (std::uint64_t block = 0;; ++block) {
    // While block `block` is computed: make the next block, consume the one before.
    const std::size_t next = points.fill(xsOf(block + 1));
    sizes[slotOf(block + 1)] = next;
    if (block > 0 && !consumeBlock(block - 1)) stopped = true;
    helpAndWait(block);
    if (stopped) break;
    if (next == 0) {
      consumeBlock(block);
      break;
    }
    publish(block + 1);
  }
  shared.stop.store(true, std::memory_order_release);
  shared.ticket.fetch_add(std::uint64_t{1} << 32, std::memory_order_acq_rel);
  shared.ticket.notify_all();
  return consumed;
}
