// Standard output that cannot be written is an error, as in GNU programs: a run whose
// output was lost (a full disk, /dev/full, a closed standard output) must not end with
// success.
#pragma once

namespace cli {

// Call first thing in main. Standard input, output or error left closed by the caller are
// opened on /dev/null the wrong way round (so that their use fails instead of a window's
// connection taking their place), and at exit (a return from main or any std::exit)
// standard output is flushed and checked. If anything written to it was lost, one line
// "PROGRAM: write error: REASON" goes to standard error and the exit status becomes 1;
// otherwise the exit is untouched.
void checkOutputAtExit(const char* program);

}  // namespace cli
