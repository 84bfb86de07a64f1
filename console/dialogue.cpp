#include "console/dialogue.h"

#include <istream>
#include <limits>

namespace dialogue {

namespace {

std::istream* input = nullptr;  // the input of the dialogue begun, until its first question
bool endedAtStart = false;

}  // namespace

void begin(std::istream& in) {
  input = &in;
  endedAtStart = false;
}

bool inputEnds(std::istream& in) {
  if (input != &in) return false;
  input = nullptr;  // only the first question
  endedAtStart = (in >> std::ws).peek() == std::istream::traits_type::eof();
  return endedAtStart;
}

bool ended() { return endedAtStart; }

void reset() {
  input = nullptr;
  endedAtStart = false;
}

void recover(std::istream& in) {
  if (!in.fail()) return;
  const bool atEnd = in.eof();
  in.clear();
  if (!atEnd) in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

}  // namespace dialogue
