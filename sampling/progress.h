// The progress line of long work: once a piece of work has run for more than a second,
// and only when standard error is a terminal, one line on standard error shows the
// percent done, the points per second and the time left, rewritten in place ("\r") a few
// times a second and erased when the work ends. Nothing is ever written to standard
// output. The ordered walk (walk.h) keeps one for every walk it makes.
//
// The line never covers what is already on the screen: the cursor may stand after a
// prompt (answers that came from a pipe echo no line break), so the line is drawn on the
// screen line below the cursor, and at the end it is erased and the cursor put back where
// it was (VT100 save and restore cursor, index and reverse index, which every terminal in
// use knows; with TERM unset or "dumb" no line is shown). The screen after the work is
// the screen without the line.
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

class ProgressLine {
 public:
  // Writes to standard error when it is a terminal (isatty(2), and TERM is set and not
  // "dumb"), on the steady clock.
  ProgressLine();
  // For tests: the stream to write to, whether it counts as a terminal, the clock (seconds
  // since any fixed moment) and the delay.
  ProgressLine(std::ostream& out, bool terminal, std::function<double()> clock,
               double delaySeconds = kDelaySeconds);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // fraction: the part of the work done, 0..1; points: the points done so far.
  void update(double fraction, std::uint64_t points);
  // Erases the line if one was drawn and puts the cursor back; later updates draw nothing.
  void finish();

  // Names the environment variable that sets the delay of the lines made from now on
  // (nullptr: none, the default). Call it before any walk starts.
  static void setDelayVariable(const char* name);
  // The delay that variable sets now: kDelaySeconds when it is unset or not a number of
  // seconds, 0 or more.
  static double delayFromEnvironment();

  static constexpr double kDelaySeconds = 1.0;    // nothing is shown before this
  static constexpr double kPeriodSeconds = 0.25;  // time between two redraws

  // Before the first drawing: make room for a line below the cursor (index, scrolling the
  // screen at its bottom, then reverse index: the column is kept), save the cursor, go down.
  static constexpr const char* kOpen = "\033D\033M\0337\033D";
  // At the end, after "\r": erase the line, restore the cursor.
  static constexpr const char* kClose = "\033[K\0338";

 private:
  double now() const;

  std::ostream* out_;
  bool terminal_;
  std::function<double()> clock_;
  double start_;
  double delay_;
  double lastDraw_ = -1.0;
  std::size_t drawnWidth_ = 0;
  bool finished_ = false;
};
