// calcpad --check: a tool's dialogue exactly as without the option, then the check lines.
#pragma once

#include "calculator/menu.h"

// Runs the tool with standard input and output passing through unchanged, as it always
// runs; then, after a line break if its output did not end with one, writes the lines of
// its check on standard output, each beginning "check: ".
void runChecked(const Tool& tool);
