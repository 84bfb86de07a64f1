#include "sampling/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

// Standard error is a terminal that knows the cursor moves the line uses.
bool capableTerminal() {
  if (isatty(2) != 1) return false;
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace

namespace {

const char* delayVariable = nullptr;

}  // namespace

void ProgressLine::setDelayVariable(const char* name) { delayVariable = name; }

double ProgressLine::delayFromEnvironment() {
  const char* text = delayVariable ? std::getenv(delayVariable) : nullptr;
  if (!text || !*text) return kDelaySeconds;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0) || !std::isfinite(seconds)) return kDelaySeconds;
  return seconds;
}

ProgressLine::ProgressLine()
    : ProgressLine(std::cerr, capableTerminal(), steadySeconds, delayFromEnvironment()) {}

ProgressLine::ProgressLine(std::ostream& out, bool terminal, std::function<double()> clock,
                           double delaySeconds)
    : out_(&out), terminal_(terminal), clock_(std::move(clock)), start_(clock_()), delay_(delaySeconds) {}

ProgressLine::~ProgressLine() { finish(); }

double ProgressLine::now() const { return clock_(); }

void ProgressLine::update(double fraction, std::uint64_t points) {
  if (!terminal_ || finished_) return;
  const double t = now();
  const double elapsed = t - start_;
  if (elapsed <= delay_) return;
  if (lastDraw_ >= 0 && t - lastDraw_ < kPeriodSeconds) return;
  lastDraw_ = t;

  if (!(fraction >= 0)) fraction = 0;  // NaN too
  fraction = std::min(fraction, 1.0);
  const double rate = points / elapsed;
  char left[32];
  if (fraction > 0) {
    const double seconds = elapsed * (1 - fraction) / fraction;
    if (seconds >= 3600)
      std::snprintf(left, sizeof left, "%.0f h %02.0f min", std::floor(seconds / 3600),
                    std::floor(std::fmod(seconds, 3600) / 60));
    else if (seconds >= 60)
      std::snprintf(left, sizeof left, "%.0f min %02.0f s", std::floor(seconds / 60),
                    std::floor(std::fmod(seconds, 60)));
    else
      std::snprintf(left, sizeof left, "%.0f s", std::ceil(seconds));
  } else {
    std::snprintf(left, sizeof left, "?");
  }
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%5.1f%% done, %.1f million points/s, %s left",
                              100 * fraction, rate / 1e6, left);
  std::string text(line, std::max(n, 0));
  const std::size_t width = text.size();
  if (width < drawnWidth_) text.append(drawnWidth_ - width, ' ');
  if (drawnWidth_ == 0) *out_ << kOpen;
  drawnWidth_ = std::max(drawnWidth_, width);
  *out_ << '\r' << text << std::flush;
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (drawnWidth_ > 0) *out_ << '\r' << kClose << std::flush;
}
