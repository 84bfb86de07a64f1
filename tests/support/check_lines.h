// calcpad --check's output as the tests read it: the tool's own output, then the check's.
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The check's lines that follow the tool's own output `plain` in `checked`, the output of
// the same dialogue with the check. A failure is added (and "" returned) unless `checked`
// begins with `plain` byte for byte, then, after a line break if `plain` did not end with
// one, holds only lines that begin "check: ", at least one, the last ended too.
inline std::string checkLinesAfter(const std::string& plain, const std::string& checked,
                                   const std::string& what) {
  if (checked.compare(0, plain.size(), plain) != 0) {
    ADD_FAILURE() << what << ": the tool's output changed with the check:\n" << checked;
    return "";
  }
  std::string rest = checked.substr(plain.size());
  if (!plain.empty() && plain.back() != '\n') {
    if (rest.rfind('\n', 0) != 0) {
      ADD_FAILURE() << what << ": no line break before the check's lines";
      return "";
    }
    rest.erase(0, 1);
  }
  if (rest.empty() || rest.back() != '\n') {
    ADD_FAILURE() << what << ": the check's lines are missing or unended: '" << rest << "'";
    return "";
  }
  std::istringstream lines(rest);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("check: ", 0) != 0) {
      ADD_FAILURE() << what << ": not a check line: " << line;
      return "";
    }
  return rest;
}
