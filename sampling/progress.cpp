#include "sampling/progress.h"

#include "signals/ending.h"

#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// Standard error is a terminal that knows the cursor moves the line uses.
bool capableTerminal() {
  if (isatty(2) != 1) return false;
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

int terminalColumns() {
  winsize size{};
  if (ioctl(2, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

const char* delayVariable = nullptr;

// ---- The line on standard error and the signals that end the program ----------------
// The walk may update its line from any of its threads (one at a time), and a signal may
// arrive on any thread. A thread writing the line blocks SIGINT and SIGTERM meanwhile and
// says so in `writer`; the erasing, run when a signal ends the program (signals/ending.h),
// waits for that write to end, so that it comes after it, and a line write that starts
// after the erasing has begun is not made (`ending`).

std::atomic<bool> shown{false};    // a line is on the screen
std::atomic<bool> ending{false};   // the line is being erased for the end: draw no more
std::atomic<long> writer{0};       // the thread writing the line, 0 when none
std::atomic<bool> resized{false};  // the terminal's size changed since the last drawing

struct sigaction previousOnResize {};
bool resizeTaken = false;

void writeAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(2, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

long threadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Async-signal-safe: atomics and write(2).
void eraseForTheEnd(void*) {
  ending.store(true);
  // A line being written on another thread is let through first (a bounded wait: a write
  // blocked on a stopped terminal must not keep the program from ending).
  for (int n = 0; n < 100000 && writer.load() != 0; ++n) sched_yield();
  if (shown.load()) writeAll(ProgressLine::kErase, std::strlen(ProgressLine::kErase));
}

void onResize(int) { resized.store(true); }

// While a line shows: the resizes, if SIGWINCH is left at its default action.
void takeResizes() {
  struct sigaction mine {};
  mine.sa_handler = onResize;
  sigemptyset(&mine.sa_mask);
  mine.sa_flags = SA_RESTART;
  if (sigaction(SIGWINCH, nullptr, &previousOnResize) != 0) return;
  const bool atDefault = !(previousOnResize.sa_flags & SA_SIGINFO) && previousOnResize.sa_handler == SIG_DFL;
  resizeTaken = atDefault && sigaction(SIGWINCH, &mine, nullptr) == 0;
}

void giveResizesBack() {
  if (resizeTaken) sigaction(SIGWINCH, &previousOnResize, nullptr);
  resizeTaken = false;
}

// Writes bytes that leave a line on the screen or not (`showing`), with the ending signals
// held back on this thread; nothing once a handler has begun.
void writeLine(const std::string& bytes, bool showing) {
  sigset_t hold, before;
  sigemptyset(&hold);
  sigaddset(&hold, SIGINT);
  sigaddset(&hold, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &hold, &before);
  writer.store(threadId());
  if (!ending.load()) {
    if (showing) shown.store(true);
    writeAll(bytes.data(), bytes.size());
    if (!showing) shown.store(false);
  }
  writer.store(0);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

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

std::string ProgressLine::text(double fraction, double pointsPerSecond, double secondsLeft, int columns) {
  if (columns <= 0) columns = kDefaultColumns;
  const std::size_t room = static_cast<std::size_t>(columns - 1);
  char left[32];
  if (secondsLeft >= 3600)
    std::snprintf(left, sizeof left, "%.0f h %02.0f min", std::floor(secondsLeft / 3600),
                  std::floor(std::fmod(secondsLeft, 3600) / 60));
  else if (secondsLeft >= 60)
    std::snprintf(left, sizeof left, "%.0f min %02.0f s", std::floor(secondsLeft / 60),
                  std::floor(std::fmod(secondsLeft, 60)));
  else if (secondsLeft >= 0)
    std::snprintf(left, sizeof left, "%.0f s", std::ceil(secondsLeft));
  else
    std::snprintf(left, sizeof left, "?");
  char line[160];
  std::snprintf(line, sizeof line, "%5.1f%% done, %.1f million points/s, %s left", 100 * fraction,
                pointsPerSecond / 1e6, left);
  if (std::strlen(line) <= room) return line;
  std::snprintf(line, sizeof line, "%5.1f%% done, %s left", 100 * fraction, left);
  if (std::strlen(line) <= room) return line;
  std::snprintf(line, sizeof line, "%5.1f%%", 100 * fraction);
  return std::string(line).substr(0, room);
}

ProgressLine::ProgressLine()
    : ProgressLine(std::cerr, capableTerminal(), steadySeconds, delayFromEnvironment(), terminalColumns) {
  out_ = nullptr;
}

ProgressLine::ProgressLine(std::ostream& out, bool terminal, std::function<double()> clock,
                           double delaySeconds, std::function<int()> columns)
    : out_(&out),
      terminal_(terminal),
      clock_(std::move(clock)),
      columns_(std::move(columns)),
      start_(clock_()),
      delay_(delaySeconds) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::write(const std::string& bytes, bool showing) {
  if (out_)
    *out_ << bytes << std::flush;
  else
    writeLine(bytes, showing);
}

void ProgressLine::update(double fraction, std::uint64_t points) {
  if (!terminal_ || finished_) return;
  const double t = clock_();
  const double elapsed = t - start_;
  if (elapsed <= delay_) return;
  const bool resize = !out_ && resized.load(std::memory_order_relaxed) && resized.exchange(false);
  if (lastDraw_ >= 0 && t - lastDraw_ < kPeriodSeconds && !resize) return;
  lastDraw_ = t;

  if (!(fraction >= 0)) fraction = 0;  // NaN too
  fraction = std::min(fraction, 1.0);
  const double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : -1;
  const std::string line = text(fraction, points / elapsed, left, columns_ ? columns_() : 0);
  if (!drawn_) {
    drawn_ = true;
    if (!out_) {
      resized.store(false);
      takeResizes();
      erasedAtTheEnd_ = std::make_unique<OnEndingSignal>(eraseForTheEnd, nullptr);
    }
  }
  write(kBeforeText + line + kAfterText, true);
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (!drawn_) return;
  write(kErase, false);
  if (!out_) {
    erasedAtTheEnd_.reset();
    giveResizesBack();
  }
}
