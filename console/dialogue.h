// Asking again (--repeat): after each dialogue a new one begins on the same input, until
// the input ends where a new dialogue would begin. That end is no refused answer: the
// dialogue that meets it at its first question writes nothing more and reads nothing, and
// the run ends as it would after its last answer.
#pragma once

#include <iosfwd>

namespace dialogue {

// A new dialogue begins, reading from `in`.
void begin(std::istream& in);

// Called by each reader of an answer before it reads from `in`: true when this is the first
// question of a dialogue begun on `in` and nothing but white space is left there. The
// reader then writes nothing, and the dialogue ends unread.
bool inputEnds(std::istream& in);

// Whether the last dialogue begun ended so.
bool ended();

// Asking again is over: the readers read as usual, and ended() is false.
void reset();

// Before the next dialogue, after one that refused an answer it could not read: the
// stream's error state is cleared and the rest of that answer's line skipped, so that the
// new dialogue starts on the next line (at the end of input, nothing is skipped).
void recover(std::istream& in);

}  // namespace dialogue
