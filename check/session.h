// The check after a tool's dialogue, from the result the tool returned (what it read and
// what it printed): with calcpad --check, its lines after the dialogue's output; without
// it, one line on standard error where it proves the printed answer wrong.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "check/model.h"
#include "console/output_watch.h"
#include "console/results.h"

namespace check {

// The check lines of each tool's dialogue. A dialogue that ended before its answers were
// all read leaves one line saying there is nothing to check.
Lines differentiatorCheck(const DifferentiatorResult& result);
Lines integratorCheck(const IntegratorResult& result);
Lines quadraticCheck(const QuadraticResult& result);
Lines cubicCheck(const CubicResult& result);

// The line that the check writes unasked where it proves a dialogue's answer wrong, without
// the program's name: "the derivative at 5 is 148.413, not \"not differentiable\"".
Alarm differentiatorAlarm(const DifferentiatorResult& result);
Alarm integratorAlarm(const IntegratorResult& result);
Alarm quadraticAlarm(const QuadraticResult& result);
Alarm cubicAlarm(const CubicResult& result);

// For as long as it lives, standard output passes through unchanged and is watched
// (console/output_watch.h): write() then puts the check's lines after the dialogue's output, after a line
// break if that output did not end with one.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void write(const Lines& lines);
  // Writes an alarm on standard error as one line, "PROGRAM: ALARM (PROGRAM --check
  // explains)", after the dialogue's output is flushed; where both go to one terminal and
  // that output did not end its line, the alarm begins on a line of its own.
  void alarm(const Alarm& alarm, const std::string& program);

 private:
  std::unique_ptr<WatchedOutput> out_;
};

}  // namespace check
