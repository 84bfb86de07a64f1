// Standard output watched for what the person sees on the current line: whether it is at
// the start of a line, the prompt an answer is being typed after, and the question being
// answered. The output passes through unchanged.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class OutputWatch : public std::streambuf {
 public:
  explicit OutputWatch(std::streambuf* sink) : sink_(sink) {}

  // Nothing written yet, the last character written a line break, or a line typed since.
  bool atLineStart() const { return atStart_; }
  // The text since the last line break or typed line: the prompt an answer is typed after.
  const std::string& partialLine() const { return partial_; }
  // The question being answered: the prompt, or the last line written when the prompt
  // ended its line, without trailing blanks; "" when nothing was written since the last
  // line typed (the answer is still being given, after an empty line).
  std::string question() const;
  // A line was typed at the terminal and echoed: the person's cursor is at the start of a
  // line.
  void lineTyped();

  std::streambuf* sink() const { return sink_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return sink_->pubsync(); }

 private:
  void note(const char* s, std::size_t n);

  std::streambuf* sink_;
  std::string partial_, lastLine_;
  bool atStart_ = true;
  bool sinceTyped_ = false;
};

// The watch on out for as long as this lives: the one out writes through already, or else
// a new one put between out and its buffer (and taken away again at the end).
class WatchedOutput {
 public:
  explicit WatchedOutput(std::ostream& out);
  ~WatchedOutput();
  WatchedOutput(const WatchedOutput&) = delete;
  WatchedOutput& operator=(const WatchedOutput&) = delete;

  OutputWatch& watch() { return *watch_; }
  // Writes a line break unless the output is at the start of a line.
  void endLine();

 private:
  std::ostream& out_;
  OutputWatch* watch_;
  std::unique_ptr<OutputWatch> own_;
};
