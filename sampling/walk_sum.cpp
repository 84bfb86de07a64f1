/*
 * Lends reusable value buffers under a lock and foresees, by trial sums, which pieces will likely
 * need one.
 */
#include "sampling/walk_sum.h"

#include <cmath>

double* KeptValues::take() {
  const std::lock_guard lock(mutex_);
  if (free_.empty()) {
    if (made_.size() == kMost) return nullptr;
    made_.emplace_back(new double[kWalkPiece]);
    return made_.back().get();
  }
  double* const v = free_.back();
  free_.pop_back();
  return v;
}

void KeptValues::give(double* values) {
  const std::lock_guard lock(mutex_);
  free_.push_back(values);
}

bool likelyUnsettled(const PieceSum& piece, double guess) {
  // Finite terms leave an infinite or NaN sum unchanged, so no values need keeping then.
  if (!piece.usable) return !(piece.finite && !std::isfinite(guess));
  // A guess is off by a little where the sum's pace changes between pieces.
  for (const double g : {guess, guess * (1 - 1.0 / 64), guess * (1 + 1.0 / 64)}) {
    // addAhead updates the sum it is given, so each trial needs its own.
    double sum = g;
    if (!addAhead(sum, piece)) return true;
  }
  return false;
}
