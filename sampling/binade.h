// The binade of a magnitude: the doubles in [lo, hi), hi = 2 * lo, all multiples of one
// spacing u, the distance between two neighbours there. The walk's runs of points and the
// ordered sum both rest on it: adding the same amount to any double of a binade rounds
// the same way, as long as the result stays inside.
#pragma once

#include <bit>
#include <cstdint>

struct Binade {
  double lo, hi, u;
};

// For a normal, finite magnitude a > 0.
inline Binade binadeOf(double a) {
  const double lo = std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & 0x7ff0000000000000u);
  return {lo, 2 * lo, lo * 0x1p-52};
}
