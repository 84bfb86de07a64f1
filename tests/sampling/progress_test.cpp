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
  const std::string drawn = std::string(ProgressLine::kBeforeText) +
                            " 50.0% done, 2.5 million points/s, 2 s left" + ProgressLine::kAfterText;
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
  EXPECT_EQ(err.str(), drawn + ProgressLine::kErase);

  std::ostringstream notTerminal;
  {
    ProgressLine line(notTerminal, false, [&] { return t; });
    t = 100;
    line.update(0.5, 1);
  }
  EXPECT_EQ(notTerminal.str(), "");
}

// The longest text that leaves the terminal's last column free: the rate goes first, then
// the time left; what is left is cut. An unknown width counts as 80 columns.
TEST(ProgressLine, TextFitsTheWidth) {
  struct Case {
    int columns;
    double left;
    const char* text;
  };
  const Case cases[] = {
      {100, 2, " 50.0% done, 2.5 million points/s, 2 s left"},
      {44, 2, " 50.0% done, 2.5 million points/s, 2 s left"},
      {43, 2, " 50.0% done, 2 s left"},
      {30, 2, " 50.0% done, 2 s left"},
      {30, 3725, " 50.0% done, 1 h 02 min left"},
      {29, 3725, " 50.0% done, 1 h 02 min left"},
      {28, 3725, " 50.0%"},
      {22, 2, " 50.0% done, 2 s left"},
      {21, 2, " 50.0%"},
      {7, 2, " 50.0%"},
      {6, 2, " 50.0"},
      {1, 2, ""},
      {0, -1, " 50.0% done, 2.5 million points/s, ? left"},
      // The units change at a minute and at an hour exactly; seconds round up below a
      // minute and are cut above it.
      {22, 0, " 50.0% done, 0 s left"},
      {22, 0.2, " 50.0% done, 1 s left"},
      {30, 59.5, " 50.0% done, 60 s left"},
      {30, 60, " 50.0% done, 1 min 00 s left"},
      {30, 119.9, " 50.0% done, 1 min 59 s left"},
      {30, 3599, " 50.0% done, 59 min 59 s left"},
      {30, 3600, " 50.0% done, 1 h 00 min left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(ProgressLine::text(0.5, 2.5e6, c.left, c.columns), c.text);
  }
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

// A terminal of a few rows: text (wrapped at the width), "\r", "\n", and the escapes the
// line uses (index, reverse index, save and restore cursor, erase to the end of the row or
// of the screen).
struct Screen {
  std::vector<std::string> rows;
  std::size_t width;
  std::size_t row = 0, col = 0, savedRow = 0, savedCol = 0;
  bool wrapped = false;  // a character was written past the last column
  Screen(std::size_t height, std::size_t columns) : rows(height), width(columns) {}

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
          const char what = bytes.at(++i);
          ASSERT_TRUE(what == 'J' || what == 'K');
          rows[row].resize(std::min(rows[row].size(), col));
          if (what == 'J')
            for (std::size_t r = row + 1; r < rows.size(); ++r) rows[r].clear();
        }
      } else {
        if (col == width) {
          wrapped = true;
          down();
          col = 0;
        }
        std::string& r = rows[row];
        if (r.size() <= col) r.resize(col + 1, ' ');
        r[col++] = c;
      }
    }
  }
};

// The answers came from a pipe, so the cursor stands after the second prompt, on the
// screen's last row or higher up: the line shows below the prompts, fits the terminal as
// it is at each drawing (here resized from 100 to 30 columns), and the cursor is back after
// the prompts each time. Once the work is done the screen and the cursor are as they were
// before it.
TEST(ProgressLine, KeepsThePromptsOnTheScreen) {
  const std::string prompts = "ENTER THE EQUATION: Enter the range: ";
  struct Step {
    double t, fraction;
    std::uint64_t points;
    int columns;
    const char* text;
  };
  const Step steps[] = {
      {1.5, 0.25, 1000, 100, " 25.0% done, 0.0 million points/s, 5 s left"},
      {2.0, 0.75, 2'000'000, 100, " 75.0% done, 1.0 million points/s, 1 s left"},
      {2.5, 0.80, 2'500'000, 30, " 80.0% done, 1 s left"},
  };
  for (std::size_t height : {2u, 3u, 5u}) {
    SCOPED_TRACE(height);
    Screen screen(height, 100);
    screen.write("$ plotpad <answers\n");
    screen.write(prompts);
    const Screen before = screen;

    double t = 0;
    int columns = 100;
    std::ostringstream err;
    ProgressLine line(
        err, true, [&] { return t; }, ProgressLine::kDelaySeconds, [&] { return columns; });
    for (const Step& step : steps) {
      SCOPED_TRACE(step.text);
      t = step.t;
      columns = step.columns;
      screen.width = static_cast<std::size_t>(step.columns);
      err.str("");
      line.update(step.fraction, step.points);
      screen.write(err.str());
      EXPECT_FALSE(screen.wrapped);
      ASSERT_LT(screen.row + 1, height);
      EXPECT_EQ(screen.rows[screen.row], prompts);
      EXPECT_EQ(screen.col, prompts.size());
      EXPECT_EQ(screen.rows[screen.row + 1], step.text);
    }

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
