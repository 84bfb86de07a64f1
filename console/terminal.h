// The console as a terminal session: where the answers' lines come from, and how the
// output ends.
//
// When standard input and standard output are both a terminal, each line is read through
// a line editor (libedit): the arrow keys, Home and End, Backspace and Delete, Ctrl-A,
// Ctrl-E, Ctrl-K and Ctrl-U edit it, and Up and Down recall the answers given earlier to
// the same question, in this run and in earlier ones (console/history.h). The question is
// the prompt the person sees: the text written since the last line break, or, when the
// prompt ended its line, the last line written. The prompt is written as before; the
// editor shows it again over itself, so the screen holds it once.
// Otherwise the answers are read from standard input as plain stream extractions, and
// standard output carries exactly what the program writes.
#pragma once

namespace terminal {

// Call once in main, after cli::checkOutputAtExit: standard output is watched from now on
// (std::cout writes through an OutputWatch, console/output_watch.h), and the line editor
// reads standard input when both are a terminal, with its history in historyFile(program).
// When standard output is a terminal, the run's output ends with a line break: one is
// written at exit when needed.
void start(const char* program);

// Whether answers are read through the line editor.
bool editing();

}  // namespace terminal
