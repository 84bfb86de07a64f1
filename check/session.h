// calcpad --check after a tool's dialogue: what the check says, from the result the tool
// returned (what it read and what it printed), and where the lines go.
#pragma once

#include <iosfwd>
#include <memory>

#include "console/results.h"
#include "check/format.h"

namespace check {

// The check lines of each tool's dialogue. A dialogue that ended before its answers were
// all read leaves one line saying there is nothing to check.
Lines differentiatorCheck(const DifferentiatorResult& result);
Lines integratorCheck(const IntegratorResult& result);
Lines quadraticCheck(const QuadraticResult& result);
Lines cubicCheck(const CubicResult& result);

// For as long as it lives, standard output passes through unchanged and its last character
// is kept: write() then puts the check's lines after the dialogue's output, after a line
// break if that output did not end with one.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void write(const Lines& lines);

 private:
  class Watch;
  std::unique_ptr<Watch> watch_;
  std::streambuf* old_;
};

}  // namespace check
