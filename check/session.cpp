/*
 * Turns the result of a tool's dialogue into check lines or an alarm, and writes them after the
 * dialogue's own output. Each tool has a pair of functions that look at how the dialogue ended
 * before they compute anything: where the check function answers with a line saying why there is
 * nothing to check, the alarm function returns nothing. Session flushes standard output before it
 * adds text, so the order on the screen holds.
 */
#include "check/session.h"

#include <unistd.h>

#include <iostream>
#include <string>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"

namespace check {

Session::Session() : out_(std::make_unique<WatchedOutput>(std::cout)) {}

Session::~Session() = default;

void Session::write(const Lines& lines) {
  std::cout.flush();
  out_->endLine();
  for (const std::string& l : lines) std::cout << l << '\n';
  std::cout.flush();
}

namespace {

const Lines kUnread = {"check: nothing to check: the dialogue ended before all its answers were read"};

// Joins the three early returns of integratorCheck into one test, so the two must change together.
// The optional is tested before it is read.
bool integralToCheck(const IntegratorResult& result) {
  return result.choice && (*result.choice == 0 || *result.choice == 1) && result.ending != Ending::unread;
}

}  // namespace

Lines differentiatorCheck(const DifferentiatorResult& result) {
  if (result.ending == Ending::unread) return kUnread;
  return checkDerivative(readAgain(result.function, result.syntax), result.point);
}

Lines integratorCheck(const IntegratorResult& result) {
  if (!result.choice) return kUnread;
  // Tested before the ending, so a choice of 2 gets this message even if the dialogue ended as
  // unread.
  if (*result.choice != 0 && *result.choice != 1) return {"check: nothing to check: the choice was neither 0 nor 1"};
  if (result.ending == Ending::unread) return kUnread;
  return checkIntegral(result);
}

Lines quadraticCheck(const QuadraticResult& result) {
  // Refused and unread endings share this one message, unlike in cubicCheck, which words them
  // apart.
  if (result.ending != Ending::answered)
    return {"check: nothing to check: no coefficients with a non-zero a were read"};
  return checkQuadratic(result.a, result.b, result.c);
}

Lines cubicCheck(const CubicResult& result) {
  if (result.ending == Ending::refused) return {"check: nothing to check: a is 0, so there is no cubic"};
  if (result.ending == Ending::unread) return kUnread;
  return checkCubic(result);
}

Alarm differentiatorAlarm(const DifferentiatorResult& result) {
  if (result.ending == Ending::unread) return std::nullopt;
  return derivativeAlarm(derivativeModel(readAgain(result.function, result.syntax), result.point));
}

Alarm integratorAlarm(const IntegratorResult& result) {
  if (!integralToCheck(result)) return std::nullopt;
  return integralAlarm(integralModel(result));
}

Alarm quadraticAlarm(const QuadraticResult& result) {
  if (result.ending != Ending::answered) return std::nullopt;
  return rootsAlarm(quadraticModel(result.a, result.b, result.c));
}

Alarm cubicAlarm(const CubicResult& result) {
  if (result.ending != Ending::answered) return std::nullopt;
  return rootsAlarm(cubicModel(result));
}

void Session::alarm(const Alarm& alarm, const std::string& program) {
  std::cout.flush();
  if (!alarm) return;
  // A line break is put before the alarm only if both streams are terminals; with standard error
  // sent to a file, the file gets no empty line.
  const bool oneTerminal = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
  std::cerr << (oneTerminal && !out_->watch().atLineStart() ? "\n" : "") << program << ": " << *alarm << " (" << program
            << " --check explains)\n";
  std::cerr.flush();
}

}  // namespace check
