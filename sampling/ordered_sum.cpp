#include "sampling/ordered_sum.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sampling/binade.h"

// Within one binade the additions need not wait for each other. Every sum s in the binade
// [lo, hi) of magnitudes is a multiple of its spacing u, so s + p rounds to s + t, where t
// is p rounded to a multiple of u, the same t for every s of the binade, unless p lies
// exactly halfway between two multiples of u (the sum then rounds to even, which depends
// on s). So while the running sum stays strictly inside the binade of its start s0, it is
// s0 plus the t's, and those are multiples of u small enough to be added exactly in any
// order: several at a time.
//
// A chunk of values is summed that way when every term p is smaller than `limit`, chosen so
// that no running sum of the chunk can reach the binade's edges, and none is halfway; t is
// found as (r + p) - r, r being the middle of the binade, which is exact for such p.
// Otherwise (a sum near an edge, a zero or subnormal sum, a NaN, an infinity, a halfway
// term) the chunk is summed one value at a time, as the plain loop does.

namespace {

constexpr std::size_t kChunk = 256;  // values summed together, or one at a time

double plainSum(double s, const double* v, std::size_t n, double h, bool absolute) {
  if (absolute)
    for (std::size_t k = 0; k < n; ++k) s = std::fabs(v[k]) * h + s;
  else
    for (std::size_t k = 0; k < n; ++k) s = v[k] * h + s;
  return s;
}

using V4 = double __attribute__((vector_size(32)));
using M4 = std::int64_t __attribute__((vector_size(32)));

// The sum of n values (a multiple of 4) inside the binade of s: true and s updated, or
// false with s untouched where that cannot be done.
__attribute__((target_clones("avx2", "default"))) bool sumInBinade(double& s, const double* v, std::size_t n,
                                                                   double h, bool absolute) {
  const double a = std::fabs(s);
  if (!(a >= 0x1p-1000 && a <= 0x1p1000)) return false;  // zero, tiny, huge, NaN
  const auto [lo, hi, u] = binadeOf(a);
  // Each running sum moves less than n * (limit + u / 2) from s: less than its distance
  // to the nearer edge.
  const double limit = std::min(a - lo, hi - a) / double(n + 2) - u;
  if (!(limit > 0)) return false;
  const double r = s > 0 ? 1.5 * lo : -1.5 * lo;
  const M4 magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  const V4 r4 = {r, r, r, r}, h4 = {h, h, h, h}, limit4 = {limit, limit, limit, limit};
  const V4 half4 = {u / 2, u / 2, u / 2, u / 2};
  V4 total = {0, 0, 0, 0};
  M4 bad = {0, 0, 0, 0};
  for (std::size_t k = 0; k < n; k += 4) {
    V4 x;
    std::memcpy(&x, v + k, sizeof x);
    if (absolute) x = (V4)((M4)x & magnitude);
    const V4 p = x * h4;
    const V4 t = (r4 + p) - r4;
    const V4 off = (V4)((M4)(p - t) & magnitude);
    bad |= (off == half4) | ~((V4)((M4)p & magnitude) < limit4);
    total += t;
  }
  if (bad[0] | bad[1] | bad[2] | bad[3]) return false;
  s = s + (((total[0] + total[1]) + total[2]) + total[3]);
  return true;
}

}  // namespace

double orderedSum(double sum, const double* v, std::size_t n, double h, bool absolute) {
  std::size_t k = 0;
  while (k < n) {
    const std::size_t m = std::min(kChunk, n - k) & ~std::size_t(3);
    if (m == 0) break;
    if (!sumInBinade(sum, v + k, m, h, absolute)) sum = plainSum(sum, v + k, m, h, absolute);
    k += m;
  }
  return plainSum(sum, v + k, n - k, h, absolute);
}

// ---- Pieces summed ahead ------------------------------------------------------------------
//
// Take the binade B = [lo, 2 lo) of magnitudes, lo = 2^e, and its spacing u = lo * 2^-52:
// the doubles of B are lo + m * u for m = 0 .. 2^52 - 1, and their bit patterns are those of
// lo plus m. For a term p (a double) let t = round(p) be the multiple of u nearest to p, and
// call p halfway when it lies exactly between two multiples (then no multiple is nearest).
//
// Claim: let s0 = lo + m0 * u, and terms p_1 .. p_n none of them halfway, with partial sums
// P_j = (t_1 + ... + t_j) / u. If every m0 + P_j (j >= 1) lies in [1, 2^52 - 1], the chain
// s_j = fl(p_j + s_(j-1)) gives s_j = lo + (m0 + P_j) * u: the bit pattern of s0 plus P_j.
// Proof, by induction on j: s_(j-1) is lo + (m0 + P_(j-1)) * u, a multiple of u, so the exact
// sum s_(j-1) + p_j is c + d with c = s_(j-1) + t_j = lo + (m0 + P_j) * u and |d| < u / 2
// (strictly, as p_j is not halfway). c lies in [lo + u, 2 lo - u], where the doubles on
// either side of c are c - u and c + u; the exact sum is nearer to c than to either, so it
// rounds to c. For a sum in -B the same holds of the magnitudes: fl(p + s) = -fl(-p + |s|),
// and round(-p) = -round(p), so the magnitude's pattern moves by -P_j instead.
//
// The partial sums are not all known without the chain itself, but with t_max and t_min
// the largest and least of the t / u, each P_j lies between rise = n * max(t_max, 0) and
// fall = n * min(t_min, 0): the check m0 + fall >= 1 and m0 + rise <= 2^52 - 1 (for a
// negative sum m0 - rise >= 1 and m0 - fall <= 2^52 - 1) covers them all. Where it fails, or
// the sum is not in B, or some term was halfway, NaN, infinite or too large, the piece is
// added by orderedSum, as the loop adds it.
//
// Finding t: with r = 1.5 lo (its pattern's last bit is 0) and |p| < lo / 4 + u / 2, r + p
// lies inside B, so y = fl(r + p) is r + t for a p not halfway, and t / u is the pattern of
// y less that of r. Whether p is halfway: y' = fl((r + u) + p) is y + u for every p that is
// not (the same argument, from r + u), while for a halfway p the two sums round to even
// from starts of opposite parity, and y' - y is 0 or 2 spacings. So the piece is usable
// when every pattern of y' less that of y is 1 and every t / u lies within 2^50 (that
// bounds |p| as wanted; a NaN or infinite p gives a pattern far outside). Whole numbers
// all: at most 2^11 terms of at most 2^50 spacings each stay far below 2^63.
//
// The sum is NaN or infinite: adding a finite term leaves it as it is (a quiet NaN keeps
// its bits; an infinity stays), so a piece of finite terms is settled without its terms.

namespace {

using V8 = double __attribute__((vector_size(64)));
using I8 = std::int64_t __attribute__((vector_size(64)));
using U8 = std::uint64_t __attribute__((vector_size(64)));

constexpr int kLowestExponent = -960;  // u / 2 stays a normal double
constexpr int kHighestExponent = 1000;
constexpr std::int64_t kLastPosition = (std::int64_t(1) << 52) - 1;

std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

int exponentOf(double v) {
  const double a = std::fabs(v);
  if (!(a >= 0x1p-1000 && a <= 0x1p1000)) return PieceSum::kNoBinade;  // zero, tiny, huge, NaN
  return int((bitsOf(a) >> 52) & 0x7ff) - 1023;
}

constexpr std::int64_t kLargestRounding = std::int64_t(1) << 50;

// The loop keeps no masks (they cost more than the arithmetic here): the largest and least
// t / u, their sum, and the patterns of y' - y, or-ed together after xor with 1 (0 when all
// are 1). The patterns are subtracted as unsigned numbers (a NaN's pattern less r's would
// overflow a signed one) and compared as signed ones. Returns false where some t / u is out
// of range: the piece is then not usable, and whether its terms are finite and about what
// they sum to is left to sumOf.
__attribute__((target_clones("avx512f", "avx2", "default"))) bool roundingsIn(int e, const double* v,
                                                                              std::size_t n, double h,
                                                                              bool absolute, PieceSum& out) {
  const double lo = std::ldexp(1.0, e), r = 1.5 * lo, r1 = r + std::ldexp(1.0, e - 52);
  const std::uint64_t rb = bitsOf(r);
  const U8 magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX,
                        INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  const V8 h8 = {h, h, h, h, h, h, h, h}, r8 = {r, r, r, r, r, r, r, r},
           r18 = {r1, r1, r1, r1, r1, r1, r1, r1};
  const U8 rb8 = {rb, rb, rb, rb, rb, rb, rb, rb}, one = {1, 1, 1, 1, 1, 1, 1, 1};
  I8 most = {}, least = {};
  U8 total = {}, odd = {};
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    V8 x;
    std::memcpy(&x, v + k, sizeof x);
    if (absolute) x = (V8)((U8)x & magnitude);
    const V8 p = x * h8;
    const V8 y = r8 + p, y1 = r18 + p;
    const U8 t = (U8)y - rb8;
    const I8 signedT = (I8)t;
    most = signedT > most ? signedT : most;
    least = signedT < least ? signedT : least;
    total += t;
    odd |= ((U8)y1 - (U8)y) ^ one;
  }
  std::int64_t top = 0, bottom = 0;
  std::uint64_t sum = 0, apart = 0;
  for (int j = 0; j < 8; ++j) {
    top = std::max(top, most[j]);
    bottom = std::min(bottom, least[j]);
    sum += total[j];
    apart |= odd[j];
  }
  for (; k < n; ++k) {
    const double p = (absolute ? std::fabs(v[k]) : v[k]) * h;
    const double y = r + p, y1 = r1 + p;
    const std::uint64_t t = bitsOf(y) - rb;
    top = std::max(top, std::int64_t(t));
    bottom = std::min(bottom, std::int64_t(t));
    sum += t;
    apart |= (bitsOf(y1) - bitsOf(y)) ^ 1;
  }
  if (!(top < kLargestRounding && bottom > -kLargestRounding)) return false;
  out.usable = apart == 0;
  out.finite = true;
  out.total = std::int64_t(sum);  // in range: at most 2^61 in magnitude
  out.rise = std::int64_t(n) * top;
  out.fall = std::int64_t(n) * bottom;
  out.estimate = double(out.total) * std::ldexp(1.0, e - 52);
  return true;
}

// Only whether every term is finite, and about their sum.
void sumOf(const double* v, std::size_t n, double h, bool absolute, PieceSum& out) {
  double sum = 0, all = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double p = (absolute ? std::fabs(v[k]) : v[k]) * h;
    sum += p;
    all += std::fabs(p);
  }
  out.finite = all <= DBL_MAX;
  out.estimate = sum;
}

}  // namespace

PieceSum sumAhead(double expected, const double* v, std::size_t n, double h, bool absolute) {
  PieceSum piece{PieceSum::kNoBinade, false, true, 0, 0, 0, 0};
  const int e = exponentOf(expected);
  if (e < kLowestExponent || e > kHighestExponent) {
    sumOf(v, n, h, absolute, piece);
    return piece;
  }
  piece.exponent = e;
  if (!roundingsIn(e, v, n, h, absolute, piece)) sumOf(v, n, h, absolute, piece);
  return piece;
}

bool addAhead(double& sum, const PieceSum& piece) {
  if (!std::isfinite(sum)) return piece.finite;  // NaN or infinite, and stays so
  if (!piece.usable || piece.exponent == PieceSum::kNoBinade || exponentOf(sum) != piece.exponent)
    return false;
  const std::uint64_t b = bitsOf(sum);
  const std::int64_t m0 = std::int64_t(b & ((std::uint64_t(1) << 52) - 1));  // the position in the binade
  const bool positive = sum > 0;
  const std::int64_t lowest = positive ? m0 + piece.fall : m0 - piece.rise;
  const std::int64_t highest = positive ? m0 + piece.rise : m0 - piece.fall;
  if (lowest < 1 || highest > kLastPosition) return false;
  sum = std::bit_cast<double>(b + std::uint64_t(positive ? piece.total : -piece.total));
  return true;
}

namespace {

std::atomic<std::uint64_t> trends{0};

// The last note of this thread.
struct OwnNote {
  std::uint64_t trend = 0;  // SumTrend's id; 0: none
  double x = 0, sum = 0, pace = 0;
};
thread_local OwnNote own;

}  // namespace

// Each thread writes its notes in a place of its own, mostly (two threads that meet in one
// only make worse guesses).
std::size_t ownPlace(std::size_t places) {
  static std::atomic<std::size_t> threads{0};
  thread_local const std::size_t place = threads.fetch_add(1);
  return place % places;
}

SumTrend::SumTrend(bool up, double step) : up_(up), step_(step), id_(trends.fetch_add(1) + 1) {}

void SumTrend::write(Note& n, double x, double sum, double pace) {
  n.sum.store(sum, std::memory_order_relaxed);
  n.pace.store(pace, std::memory_order_relaxed);
  n.x.store(x, std::memory_order_relaxed);
}

void SumTrend::publish(double x, double sum) {
  double pace = 0;
  if (published_ && x != lastX_) pace = (sum - lastSum_) / (x - lastX_);
  published_ = true;
  lastX_ = x;
  lastSum_ = sum;
  write(last_, x, sum, std::isfinite(pace) ? pace : 0);
}

void SumTrend::note(double first, double last, double guess, double terms) {
  double pace = last != first ? terms / (last - first) : 0;
  if (!std::isfinite(pace)) pace = 0;
  own = {id_, last, guess + terms, pace};
  write(notes_[ownPlace(kNotes)], last, guess + terms, pace);
}

double SumTrend::guess(double x) const {
  // The thread's own note, where it ends just before x (the thread computes one piece
  // after the other); else the nearest note behind x: the thread's own, the others', the
  // last true sum.
  if (own.trend == id_ && std::fabs(x - own.x) <= 2 * step_ && (up_ ? own.x < x : own.x > x))
    return own.sum + own.pace * (x - own.x);
  double from = NAN, sum = 0, pace = 0;
  auto consider = [&](double at, double s, double p) {
    if (up_ ? at < x && !(at <= from) : at > x && !(at >= from)) {
      from = at;
      sum = s;
      pace = p;
    }
  };
  if (own.trend == id_) consider(own.x, own.sum, own.pace);
  auto load = [](const std::atomic<double>& a) { return a.load(std::memory_order_relaxed); };
  consider(load(last_.x), load(last_.sum), load(last_.pace));
  for (const Note& n : notes_) consider(load(n.x), load(n.sum), load(n.pace));
  if (std::isnan(from)) return 0;
  return sum + pace * (x - from);
}
