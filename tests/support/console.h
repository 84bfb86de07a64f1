// A console tool's dialogue inside a test: standard input from a string, standard output
// kept. Header only: the fuzz targets and the benchmarks use it too.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

// For as long as it lives, std::cin reads `input` and std::cout writes into output(), or into
// the caller's buffer `out`. Setting and restoring a stream's buffer clears the stream's
// state, so a tool that met the end of input leaves nothing behind for the next one.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "", std::streambuf* out = nullptr)
      : in_(input), oldIn_(std::cin.rdbuf(in_.rdbuf())), oldOut_(std::cout.rdbuf(out ? out : out_.rdbuf())) {}
  ~ConsoleCapture() {
    std::cin.rdbuf(oldIn_);
    std::cout.rdbuf(oldOut_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string output() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::streambuf* oldIn_;
  std::streambuf* oldOut_;
};

// Runs fn() on the console `input`; returns what it wrote on standard output.
template <typename Fn>
std::string withConsole(const std::string& input, Fn&& fn) {
  ConsoleCapture console(input);
  fn();
  return console.output();
}
