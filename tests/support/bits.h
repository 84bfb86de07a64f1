// The bits of a double, for comparing results bit for bit: -0 and +0 differ, and so do NaNs
// of different payloads. Header only: the fuzz targets use it too.
#pragma once

#include <bit>
#include <cstdint>

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }
