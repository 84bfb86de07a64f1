// The progress line of long work: once a piece of work has run for more than a second,
// and only when standard error is a terminal, one line on standard error shows the
// percent done, the points per second and the time left, redrawn a few times a second
// and erased when the work ends. Nothing is ever written to standard output. The ordered
// walk (walk.h) keeps one for every walk it makes.
//
// The line never covers what is already on the screen: the cursor may stand after a
// prompt (answers that came from a pipe echo no line break), so the line is drawn on the
// screen line below the cursor and the cursor is put back after every drawing (VT100
// index, reverse index, save and restore cursor, erase below, which every terminal in use
// knows; with TERM unset or "dumb" no line is shown). The cursor is saved anew at each
// drawing, so a terminal that rewraps its lines on a resize is followed; a key typed
// meanwhile (the ^C of Ctrl-C) is echoed where the program left the cursor, not into the
// line. At the end the line is erased the same way: the screen after the work is the
// screen without the line.
//
// The line never wraps: it takes at most the terminal's width less one column, read at
// each drawing (and at once after a resize), dropping the rate and then the time left
// where the whole text does not fit.
//
// On SIGINT or SIGTERM while a line shows, the line is erased before the program ends
// with the signal's usual status (signals/ending.h: the handlers are in place only while a
// line shows, or something else must be done before the end, and only for signals left at
// their default action).
//
// The delay before the line shows is a second, or the number of seconds in the environment
// variable that the program names with setDelayVariable (CALCPAD_PROGRESS_DELAY,
// PLOTPAD_PROGRESS_DELAY): 0 shows the line from the first update on. A value that is not
// a number of seconds, 0 or more, is ignored.
//
//   ProgressLine line;                    // starts the clock
//   ... line.update(fraction, points);    // as often as you like; cheap
//   line.finish();                        // or let the destructor erase it
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class OnEndingSignal;

class ProgressLine {
 public:
  // Writes to standard error when it is a terminal (isatty(2), and TERM is set and not
  // "dumb"), on the steady clock, as wide as that terminal.
  ProgressLine();
  // For tests: the stream to write to, whether it counts as a terminal, the clock (seconds
  // since any fixed moment), the delay and the terminal's width in columns (nullptr or 0:
  // unknown, taken as kDefaultColumns). No signal is handled for such a line.
  ProgressLine(std::ostream& out, bool terminal, std::function<double()> clock,
               double delaySeconds = kDelaySeconds, std::function<int()> columns = nullptr);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // fraction: the part of the work done, 0..1; points: the points done so far.
  void update(double fraction, std::uint64_t points);
  // Erases the line if one was drawn; later updates draw nothing.
  void finish();

  // The text of the line for a terminal `columns` wide: the longest of
  //   " 50.0% done, 2.5 million points/s, 2 s left"   " 50.0% done, 2 s left"   " 50.0%"
  // that takes at most columns - 1 characters, else the last cut to that.
  static std::string text(double fraction, double pointsPerSecond, double secondsLeft, int columns);

  // Names the environment variable that sets the delay of the lines made from now on
  // (nullptr: none, the default). Call it before any walk starts.
  static void setDelayVariable(const char* name);
  // The delay that variable sets now: kDelaySeconds when it is unset or not a number of
  // seconds, 0 or more.
  static double delayFromEnvironment();

  static constexpr double kDelaySeconds = 1.0;    // nothing is shown before this
  static constexpr double kPeriodSeconds = 0.25;  // time between two redraws
  static constexpr int kDefaultColumns = 80;      // when the terminal does not say

  // A drawing: erase the rest of the cursor's row (what a terminal rewrapping the line on a
  // resize may have put there), make room for a line below the cursor (index, scrolling
  // the screen at its bottom, then reverse index: the column is kept), save the cursor, go
  // down to the start of that line; then the text, erase the rest of the screen, restore
  // the cursor. (Never an erase from the top left corner: some terminals keep a screen
  // erased from there in their scrollback.)
  static constexpr const char* kBeforeText = "\033[K\033D\033M\0337\033D\r";
  static constexpr const char* kAfterText = "\033[J\0338";
  // At the end: a drawing without text, which erases the line and leaves the cursor where
  // the program left it.
  static constexpr const char* kErase = "\033[K\033D\033M\0337\033D\r\033[J\0338";

 private:
  void write(const std::string& bytes, bool showing);

  std::ostream* out_;  // nullptr: standard error, with the signal handling
  bool terminal_;
  std::function<double()> clock_;
  std::function<int()> columns_;
  double start_;
  double delay_;
  double lastDraw_ = -1.0;
  bool drawn_ = false;
  bool finished_ = false;
  std::unique_ptr<OnEndingSignal> erasedAtTheEnd_;  // while a line shows on standard error
};
