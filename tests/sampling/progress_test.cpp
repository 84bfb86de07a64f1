// The progress line: when it shows, what it says, and that it leaves every prompt on the
// screen, read through a small model of a terminal.
#include "sampling/progress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ProgressLine, QuietUntilASecondHasPassedThenErasedAtTheEnd) {
  double t = 0;
  std::ostringstream err;
  const std::string drawn =
      std::string(ProgressLine::kOpen) + "\r 50.0% done, 2.5 million points/s, 2 s left";
  {
    ProgressLine line(err, true, [&] { return t; });
    t = 0.9;
    line.update(0.1, 1000);
    EXPECT_EQ(err.str(), "");
    t = 2.0;
    line.update(0.5, 5'000'000);
    EXPECT_EQ(err.str(), drawn);
    t = 2.1;  // too soon for a redraw
    line.update(0.6, 6'000'000);
    EXPECT_EQ(err.str(), drawn);
  }
  EXPECT_EQ(err.str(), drawn + "\r" + ProgressLine::kClose);

  std::ostringstream notTerminal;
  {
    ProgressLine line(notTerminal, false, [&] { return t; });
    t = 100;
    line.update(0.5, 1);
  }
  EXPECT_EQ(notTerminal.str(), "");
}

// The delay comes from the variable the program names; anything but a number of seconds,
// 0 or more, leaves the usual second. With 0 the first update after the start draws.
TEST(ProgressLine, DelayFromTheProgramsVariable) {
  struct Case {
    const char* value;  // nullptr: unset
    double delay;
  };
  const Case cases[] = {{nullptr, 1.0}, {"", 1.0},   {"0", 0.0},   {"2.5", 2.5}, {"1e-3", 1e-3}, {"-1", 1.0},
                        {"abc", 1.0},   {"3s", 1.0}, {"nan", 1.0}, {"inf", 1.0}, {" 2", 2.0}};
  ProgressLine::setDelayVariable("TOOLKIT_TEST_PROGRESS_DELAY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("TOOLKIT_TEST_PROGRESS_DELAY", c.value, 1);
    else
      unsetenv("TOOLKIT_TEST_PROGRESS_DELAY");
    EXPECT_EQ(ProgressLine::delayFromEnvironment(), c.delay);
  }
  ProgressLine::setDelayVariable(nullptr);
  setenv("TOOLKIT_TEST_PROGRESS_DELAY", "0", 1);
  EXPECT_EQ(ProgressLine::delayFromEnvironment(), 1.0) << "no variable named, none read";
  unsetenv("TOOLKIT_TEST_PROGRESS_DELAY");

  double t = 0;
  std::ostringstream err;
  ProgressLine line(
      err, true, [&] { return t; }, 0.0);
  line.update(0.0, 0);
  EXPECT_EQ(err.str(), "") << "nothing at the very start";
  t = 0.01;
  line.update(0.01, 100);
  EXPECT_NE(err.str().find("1.0% done"), std::string::npos) << err.str();
}

// A terminal of a few rows: text, "\r", "\n", and the escapes the line uses (index,
// reverse index, save and restore cursor, erase to the end of the line).
struct Screen {
  std::vector<std::string> rows;
  std::size_t row = 0, col = 0, savedRow = 0, savedCol = 0;
  explicit Screen(std::size_t height) : rows(height) {}

  void down() {
    if (row + 1 < rows.size()) {
      ++row;
    } else {
      rows.erase(rows.begin());
      rows.emplace_back();
    }
  }
  void write(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        col = 0;
      } else if (c == '\n') {
        down();
        col = 0;
      } else if (c == '\033') {
        const char e = bytes.at(++i);
        if (e == 'D') down();
        if (e == 'M' && row > 0) --row;
        if (e == '7') savedRow = row, savedCol = col;
        if (e == '8') row = savedRow, col = savedCol;
        if (e == '[') {
          ASSERT_EQ(bytes.at(++i), 'K');
          rows[row].resize(std::min(rows[row].size(), col));
        }
      } else {
        std::string& r = rows[row];
        if (r.size() <= col) r.resize(col + 1, ' ');
        r[col++] = c;
      }
    }
  }
};

// The answers came from a pipe, so the cursor stands after the second prompt, on the
// screen's last row or higher up: the line shows below the prompts, and once the work is
// done the screen and the cursor are as they were before it.
TEST(ProgressLine, KeepsThePromptsOnTheScreen) {
  const std::string prompts = "ENTER THE EQUATION: Enter the range: ";
  for (std::size_t height : {2u, 3u, 5u}) {
    SCOPED_TRACE(height);
    Screen screen(height);
    screen.write("$ plotpad <answers\n");
    screen.write(prompts);
    const Screen before = screen;

    double t = 0;
    std::ostringstream err;
    ProgressLine line(err, true, [&] { return t; });
    t = 1.5;
    line.update(0.25, 1000);
    t = 2.0;
    line.update(0.75, 2'000'000);  // a shorter text than the first
    screen.write(err.str());
    const std::size_t promptRow = screen.row - 1;
    EXPECT_EQ(screen.rows[promptRow], prompts);
    EXPECT_EQ(screen.rows[screen.row].substr(0, 16), " 75.0% done, 1.0");

    err.str("");
    line.finish();
    screen.write(err.str());
    EXPECT_EQ(screen.rows[screen.row], prompts);
    EXPECT_EQ(screen.col, prompts.size());
    // Scrolled by at most the one row the line needed, and nothing else changed.
    const std::size_t shift = before.row - screen.row;
    ASSERT_LE(shift, 1u);
    for (std::size_t r = shift; r < height; ++r)
      EXPECT_EQ(screen.rows[r - shift], before.rows[r]) << "row " << r;
    for (std::size_t r = height - shift; r < height; ++r) EXPECT_EQ(screen.rows[r], "");
  }
}

}  // namespace
