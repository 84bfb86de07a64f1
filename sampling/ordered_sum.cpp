#include "sampling/ordered_sum.h"

#include <algorithm>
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
