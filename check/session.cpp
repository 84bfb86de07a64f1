#include "check/session.h"

#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"

namespace check {

// Passes writes through to another buffer, flushes included, and keeps the last character.
class Session::Watch : public std::streambuf {
 public:
  explicit Watch(std::streambuf* sink) : sink_(sink) {}
  char last() const { return last_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    last_ = traits_type::to_char_type(c);
    return sink_->sputc(last_);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) last_ = s[n - 1];
    return sink_->sputn(s, n);
  }
  int sync() override { return sink_->pubsync(); }

 private:
  std::streambuf* sink_;
  char last_ = '\n';  // nothing written: no line break needed
};

Session::Session()
    : watch_(std::make_unique<Watch>(std::cout.rdbuf())), old_(std::cout.rdbuf(watch_.get())) {}

Session::~Session() { std::cout.rdbuf(old_); }

void Session::write(const Lines& lines) {
  std::cout.flush();
  if (watch_->last() != '\n') std::cout << '\n';
  for (const std::string& l : lines) std::cout << l << '\n';
  std::cout.flush();
}

namespace {

const Lines kUnread = {"check: nothing to check: the dialogue ended before all its answers were read"};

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
  if (*result.choice != 0 && *result.choice != 1) return {"check: nothing to check: the choice was neither 0 nor 1"};
  if (result.ending == Ending::unread) return kUnread;
  return checkIntegral(result);
}

Lines quadraticCheck(const QuadraticResult& result) {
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
  const bool oneTerminal = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
  std::cerr << (oneTerminal && watch_->last() != '\n' ? "\n" : "") << program << ": " << *alarm << " (" << program
            << " --check explains)\n";
  std::cerr.flush();
}

}  // namespace check
