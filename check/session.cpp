#include "check/session.h"

#include <cctype>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"
#include "console/answers.h"

namespace {

// Passes reads through to another buffer and keeps the characters taken from it, a run of
// white space as one blank, or as one line break if it holds one (the answers are read again
// by extractions that skip it, and by the usual notation's reading of a line), up to
// kMaxTaken of them: reading them again is then work with a fixed bound. It holds no
// characters of its own, so the tool takes from standard input exactly what it would.
class RecordingInput : public std::streambuf {
 public:
  static constexpr std::size_t kMaxTaken = 65536;
  explicit RecordingInput(std::streambuf* source) : source_(source) {}
  const std::string& taken() const { return taken_; }
  bool overflowed() const { return overflowed_; }

 protected:
  int_type underflow() override { return source_->sgetc(); }
  int_type uflow() override {
    const int_type c = source_->sbumpc();
    if (traits_type::eq_int_type(c, traits_type::eof())) return c;
    const char ch = traits_type::to_char_type(c);
    const bool blank = std::isspace(static_cast<unsigned char>(ch)) != 0;
    if (blank && lastBlank_) {
      // A run that holds a line break is kept as one: the usual notation reads a function
      // up to the end of its line.
      if (ch == '\n' && !taken_.empty() && !overflowed_) taken_.back() = '\n';
      return c;
    }
    lastBlank_ = blank;
    if (taken_.size() < kMaxTaken)
      taken_.push_back(blank ? (ch == '\n' ? '\n' : ' ') : ch);
    else
      overflowed_ = true;
    return c;
  }

 private:
  std::streambuf* source_;
  std::string taken_;
  bool lastBlank_ = false;
  bool overflowed_ = false;
};

// Passes writes through to another buffer, flushes included, and keeps a copy.
class RecordingOutput : public std::streambuf {
 public:
  explicit RecordingOutput(std::streambuf* sink) : sink_(sink) {}
  const std::string& written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    written_.push_back(traits_type::to_char_type(c));
    return sink_->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    written_.append(s, std::size_t(n));
    return sink_->sputn(s, n);
  }
  int sync() override { return sink_->pubsync(); }

 private:
  std::streambuf* sink_;
  std::string written_;
};

const check::Lines kUnread = {"check: nothing to check: the dialogue ended before all its answers were read"};

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The answers are read again from what the tool took, by the same readers; the tool's output
// tells how far the dialogue went.
check::Lines differentiatorCheck(std::istream& in, const std::string& output) {
  std::ostringstream quiet;
  double x = 0;
  if (!has(output, "Funct1ion is") && !has(output, "Bad input.Point not in domain.")) return kUnread;
  const std::optional<Function> f = readFunction(in, quiet, quiet);
  if (!f || !readNumber(in, quiet, x, "")) return kUnread;
  return check::checkDerivative(*f, x);
}

check::Lines integratorCheck(std::istream& in, const std::string& output) {
  std::ostringstream quiet;
  int choice = 0;
  double ll = 0, ul = 0;
  if (!readInteger(in, quiet, choice, "")) return kUnread;
  if (choice != 0 && choice != 1) return {"check: nothing to check: the choice was neither 0 nor 1"};
  if (!has(output, " is ") && !has(output, "Bad input.Please check the domain!") &&
      !has(output, "Bad input.Each limit"))
    return kUnread;
  const std::optional<Function> f = readFunction(in, quiet, quiet);
  if (!f || !readNumber(in, quiet, ll, "") || !readNumber(in, quiet, ul, "")) return kUnread;
  const std::size_t line = output.rfind('\n', output.size() > 1 ? output.size() - 2 : 0);
  return check::checkIntegral(*f, choice, ll, ul,
                              line == std::string::npos ? output : output.substr(line + 1));
}

check::Lines quadraticCheck(std::istream& in, const std::string& output) {
  std::ostringstream quiet;
  if (!has(output, "ROOTS ARE"))
    return {"check: nothing to check: no coefficients with a non-zero a were read"};
  for (;;) {
    double a = 0, b = 0, c = 0;
    if (!readNumber(in, quiet, a, "")) return kUnread;
    if (a == 0) {
      char c1 = 0;
      if (in >> c1 && c1 == 'y') continue;
      return kUnread;
    }
    if (!readNumber(in, quiet, b, "") || !readNumber(in, quiet, c, "")) return kUnread;
    return check::checkQuadratic(a, b, c);
  }
}

check::Lines cubicCheck(std::istream& in, const std::string& output) {
  std::ostringstream quiet;
  double k[4];
  for (double& v : k)
    if (!readNumber(in, quiet, v, "")) return kUnread;
  if (k[0] == 0) return {"check: nothing to check: a is 0, so there is no cubic"};
  return check::checkCubic(k[0], k[1], k[2], k[3], output);
}

}  // namespace

void runChecked(std::string_view name, void (*dialogue)()) {
  RecordingInput input(std::cin.rdbuf());
  RecordingOutput output(std::cout.rdbuf());
  std::streambuf* const oldIn = std::cin.rdbuf(&input);
  std::streambuf* const oldOut = std::cout.rdbuf(&output);
  dialogue();
  std::cout.flush();
  std::cin.rdbuf(oldIn);
  std::cout.rdbuf(oldOut);

  const std::string& written = output.written();
  std::istringstream answers(input.taken());
  check::Lines lines;
  if (input.overflowed())
    lines = {"check: nothing to check: the answers ran past " + std::to_string(RecordingInput::kMaxTaken) +
             " characters"};
  else if (name == "differentiator")
    lines = differentiatorCheck(answers, written);
  else if (name == "integrator")
    lines = integratorCheck(answers, written);
  else if (name == "quadratic")
    lines = quadraticCheck(answers, written);
  else
    lines = cubicCheck(answers, written);
  if (!written.empty() && written.back() != '\n') std::cout << '\n';
  for (const std::string& l : lines) std::cout << l << '\n';
  std::cout.flush();
}
