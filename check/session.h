// calcpad --check: a tool's dialogue exactly as without the option, then the check lines.
#pragma once

#include <string_view>

// Runs a tool's dialogue with standard input and output passing through unchanged, as it
// always runs; then, after a line break if its output did not end with one, writes the
// lines of its check on standard output, each beginning "check: ". The tool is named as the
// command line knows it ("differentiator", "integrator", "quadratic", "cubic").
void runChecked(std::string_view name, void (*dialogue)());
