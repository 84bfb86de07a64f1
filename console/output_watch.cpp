/*
 * Forwards each character to the sink while note() records the unfinished line and the last
 * non-empty finished one, from which question() is answered. lineTyped() starts afresh after an
 * answer. WatchedOutput borrows a watch already on the stream, or installs its own until
 * destroyed.
 */
#include "console/output_watch.h"

namespace {

constexpr std::size_t kKept = 4096;  // characters kept of a line that never ends

}  // namespace

std::string OutputWatch::question() const {
  if (!sinceTyped_) return "";
  const std::string& q = partial_.empty() ? lastLine_ : partial_;
  // For blanks alone, find_last_not_of gives npos and adding 1 wraps to 0, so the result is empty;
  // "x = " gives "x =".
  return q.substr(0, q.find_last_not_of(' ') + 1);
}

void OutputWatch::lineTyped() {
  partial_.clear();
  atStart_ = true;
  sinceTyped_ = false;
}

OutputWatch::int_type OutputWatch::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  note(&ch, 1);
  return sink_->sputc(ch);
}

std::streamsize OutputWatch::xsputn(const char* s, std::streamsize n) {
  note(s, static_cast<std::size_t>(n));
  return sink_->sputn(s, n);
}

void OutputWatch::note(const char* s, std::size_t n) {
  if (n == 0) return;
  sinceTyped_ = true;
  for (std::size_t k = 0; k < n; ++k) {
    if (s[k] == '\n') {
      // An empty line keeps the older text: after "Point?\n\n" the question is still "Point?".
      if (!partial_.empty()) lastLine_ = partial_;
      partial_.clear();
    } else if (partial_.size() < kKept) {
      partial_ += s[k];
    }
  }
  atStart_ = s[n - 1] == '\n';
}

namespace {

// Another buffer for the stream, keeping its state (rdbuf alone clears it).
void setBuffer(std::ostream& out, std::streambuf* buffer) {
  const std::ios::iostate state = out.rdstate();
  out.rdbuf(buffer);
  out.setstate(state);
}

}  // namespace

WatchedOutput::WatchedOutput(std::ostream& out) : out_(out), watch_(dynamic_cast<OutputWatch*>(out.rdbuf())) {
  // own_ stays null here, so the destructor leaves the borrowed watch in place.
  if (watch_) return;
  own_ = std::make_unique<OutputWatch>(out.rdbuf());
  watch_ = own_.get();
  setBuffer(out, watch_);
}

WatchedOutput::~WatchedOutput() {
  if (own_) setBuffer(out_, own_->sink());
}

void WatchedOutput::endLine() {
  if (!watch_->atLineStart()) out_ << '\n';
}
