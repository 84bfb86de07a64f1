// The calculator's menu screens and main loop on the off-screen canvas: clicks come from a
// script, and the picture is read at every wait for a click.
#include "calculator/menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "tests/support/clicks.h"
#include "tests/support/console.h"
#include "tests/support/menu_points.h"
#include "tests/support/offscreen_test.h"

namespace {

using ScreenFn = int (*)();

constexpr std::uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;
constexpr std::uint32_t kOrange = 0xFFA500, kPurple = 0x660066, kGoldenrod = 0xDAA520;

// Live shapes: created minus destroyed, from the event log.
int liveShapes() {
  int n = 0;
  for (const auto& e : offscreen::events()) {
    if (e.op == offscreen::Op::Create) ++n;
    if (e.op == offscreen::Op::Destroy) --n;
  }
  return n;
}

class Screens : public OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    initCanvas(kCalculatorTitle, 500, 500);
  }
};

struct Screen {
  const char* name;
  ScreenFn fn;
};
const Screen kMain{"main", mainscreen};
const Screen kInteg{"integrator", integrator1};
const Screen kDiff{"differentiator", differentiator};
const Screen kEqn{"eqnsolver", eqnsolver};

// A click at (x, y) on a screen; code 0 is a miss. A miss on a sub-menu is followed by a
// click on "Return to Main Menu", which the nested copy returns.
struct RegionCase {
  Screen screen;
  int x, y, code;
};

const RegionCase kRegionCases[] = {
    // Main menu: the bands are inclusive; "Equation solver" is only 9 rows high.
    {kMain, 150, 150, 0},
    {kMain, 151, 150, 1},
    {kMain, 319, 150, 1},
    {kMain, 320, 150, 0},
    {kMain, 200, 140, 0},
    {kMain, 200, 141, 1},
    {kMain, 200, 159, 1},
    {kMain, 200, 160, 0},
    {kMain, 151, 191, 2},
    {kMain, 319, 209, 2},
    {kMain, 150, 200, 0},
    {kMain, 200, 210, 0},
    {kMain, 151, 241, 3},
    {kMain, 319, 259, 3},
    {kMain, 320, 250, 0},
    {kMain, 200, 260, 0},
    {kMain, 200, 295, 0},
    {kMain, 200, 296, 4},
    {kMain, 200, 304, 4},
    {kMain, 200, 305, 0},
    {kMain, 151, 300, 4},
    {kMain, 319, 300, 4},
    {kMain, 160, 300, 4},
    {kMain, 356, 391, 5},
    {kMain, 409, 409, 5},
    {kMain, 355, 400, 0},
    {kMain, 410, 400, 0},
    {kMain, 400, 390, 0},
    {kMain, 400, 410, 0},
    {kMain, 5, 5, 0},
    // Integrator sub-menu.
    {kInteg, 141, 141, 1},
    {kInteg, 319, 159, 1},
    {kInteg, 140, 150, 0},
    {kInteg, 320, 150, 0},
    {kInteg, 200, 140, 0},
    {kInteg, 200, 160, 0},
    {kInteg, 281, 391, 3},
    {kInteg, 489, 409, 3},
    {kInteg, 470, 400, 3},
    {kInteg, 280, 400, 0},
    {kInteg, 490, 400, 0},
    {kInteg, 400, 410, 0},
    // Differentiator sub-menu: its marker square lies left of the entry's region.
    {kDiff, 111, 141, 1},
    {kDiff, 319, 159, 1},
    {kDiff, 110, 150, 0},
    {kDiff, 320, 150, 0},
    {kDiff, 281, 391, 3},
    {kDiff, 449, 409, 3},
    {kDiff, 450, 400, 0},
    {kDiff, 470, 400, 0},
    {kDiff, 400, 390, 0},
    // Equation solver sub-menu: the quadratic marker (x 87.5 to 92.5) is a miss.
    {kEqn, 101, 141, 1},
    {kEqn, 359, 159, 1},
    {kEqn, 100, 150, 0},
    {kEqn, 360, 150, 0},
    {kEqn, 90, 150, 0},
    {kEqn, 88, 148, 0},
    {kEqn, 121, 191, 2},
    {kEqn, 339, 209, 2},
    {kEqn, 120, 200, 0},
    {kEqn, 340, 200, 0},
    {kEqn, 200, 190, 0},
    {kEqn, 200, 210, 0},
    {kEqn, 281, 391, 3},
    {kEqn, 449, 409, 3},
    {kEqn, 470, 400, 0},
    {kEqn, 280, 400, 0},
};

TEST_F(Screens, RegionsHaveInclusiveBounds) {
  for (const RegionCase& c : kRegionCases) {
    SCOPED_TRACE(std::string(c.screen.name) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                 ")");
    offscreen::clearEvents();
    ClickQueue clicks({{c.x, c.y}, {400, 400}});
    int code = c.screen.fn();
    bool isMain = c.screen.fn == &mainscreen;
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(clicks.waits, 1);
    } else if (isMain) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(clicks.waits, 1);
    } else {
      EXPECT_EQ(code, 3) << "the nested copy's answer";
      EXPECT_EQ(clicks.waits, 2);
    }
    EXPECT_EQ(liveShapes(), 0) << "shapes left on the canvas";
  }
}

// A miss on a sub-menu builds a second copy over the first, which stays underneath; the
// copy's answer is returned, and both copies are gone afterwards.
TEST_F(Screens, SubMenuMissNestsACopy) {
  struct Case {
    Screen screen;
    int shapes;
    std::uint32_t background;
  };
  for (const Case& c : {Case{kInteg, 6, kOrange}, Case{kDiff, 6, kPurple}, Case{kEqn, 8, kGoldenrod}}) {
    SCOPED_TRACE(c.screen.name);
    offscreen::clearEvents();
    ClickQueue clicks({{5, 5}, {5, 495}, {240, 150}});
    std::vector<int> live;
    clicks.onWait = [&] {
      live.push_back(liveShapes());
      EXPECT_EQ(offscreen::pixel(250, 480), c.background);
    };
    EXPECT_EQ(c.screen.fn(), 1);
    EXPECT_EQ(live, (std::vector<int>{c.shapes, 2 * c.shapes, 3 * c.shapes}));
    EXPECT_EQ(liveShapes(), 0);
    EXPECT_EQ(offscreen::pixel(250, 480), kWhite) << "the empty canvas shows";
  }
}

// What each screen looks like while it waits: background, a yellow marker, a text on its
// white box in the text's colour. A text box drawn after a marker may cover the marker's
// right-hand part, so markers are read at their left edges.
TEST_F(Screens, PixelsWhileWaiting) {
  struct Case {
    Screen screen;
    std::uint32_t background;
    int markerX, markerY;
    int textX, textY;
    bool redText;
  };
  const Case cases[] = {
      {kMain, kRed, 156, 150, 240, 150, true},      {kMain, kRed, 360, 400, 400, 400, true},
      {kInteg, kOrange, 278, 400, 240, 150, false}, {kDiff, kPurple, 278, 400, 240, 150, false},
      {kEqn, kGoldenrod, 88, 150, 240, 200, false}, {kEqn, kGoldenrod, 278, 400, 400, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen.name) + " marker (" + std::to_string(c.markerX) + ", " +
                 std::to_string(c.markerY) + ")");
    ClickQueue clicks({{400, 400}});
    clicks.onWait = [&] {
      EXPECT_EQ(offscreen::pixel(2, 2), c.background);
      EXPECT_EQ(offscreen::pixel(497, 497), c.background);
      EXPECT_EQ(offscreen::pixel(c.markerX, c.markerY), kYellow);
      // The text's box starts 8 rows above its reference point.
      int white = 0, ink = 0;
      for (int y = c.textY - 7; y <= c.textY + 10; ++y) {
        for (int x = c.textX - 20; x <= c.textX + 20; ++x) {
          std::uint32_t p = offscreen::pixel(x, y);
          int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (p == kWhite) ++white;
          if (c.redText ? (r > 180 && g < 90 && b < 90) : (r < 90 && g < 90 && b < 90)) ++ink;
        }
      }
      EXPECT_GT(white, 100) << "white text box";
      EXPECT_GT(ink, 10) << "characters in the text's colour";
      EXPECT_EQ(offscreen::pixel(c.textX, c.textY - 9), c.background) << "above the box";
    };
    c.screen.fn();
    EXPECT_EQ(clicks.waits, 1);
  }
}

// The drawing calls of each screen, in order: a compact line per event.
std::string eventScript() {
  std::ostringstream out;
  for (const auto& e : offscreen::events()) {
    switch (e.op) {
      case offscreen::Op::Create:
        if (e.kind == offscreen::Kind::Rectangle)
          out << "R " << e.a << ' ' << e.b << ' ' << e.c << ' ' << e.d << '\n';
        else
          out << "T " << e.a << ' ' << e.b << " [" << e.text << "]\n";
        break;
      case offscreen::Op::SetColor:
        out << "C " << e.color.r << ' ' << e.color.g << ' ' << e.color.b << '\n';
        break;
      case offscreen::Op::SetFill:
        out << "F " << e.fill << '\n';
        break;
      default:
        break;
    }
  }
  return out.str();
}

TEST_F(Screens, DrawsItsTableInOrderAndDestroysInReverse) {
  const std::string red = "C 255 0 0\n", yellow = "C 255 255 0\n";
  auto rect = [](const char* geometry, const std::string& colour) {
    return std::string("R ") + geometry + "\n" + colour + "F 1\n";
  };
  auto text = [](const char* at, const char* message, const std::string& colour = "") {
    return std::string("T ") + at + " [" + message + "]\n" + colour;
  };
  const std::string mainScript = rect("250 250 500 500", red) + text("250 50", "****CALCULATOR****", red) +
                                 rect("160 150 10 10", yellow) + text("240 150", "Graph Plotter", red) +
                                 rect("160 200 10 10", yellow) + text("240 200", "Differentiation", red) +
                                 rect("160 250 10 10", yellow) + text("240 250", "Integrator", red) +
                                 rect("160 300 10 10", yellow) + text("240 300", "Equation solver", red) +
                                 rect("360 400 5 5", yellow) + text("400 400", "EXIT", red) +
                                 text("250 350", "->Click on the function to select");
  const std::string returnEntry = rect("280 400 5 5", yellow) + text("400 400", "Return to Main Menu");
  struct Case {
    Screen screen;
    std::string script;
  };
  const Case cases[] = {
      {kMain, mainScript},
      {kInteg, rect("250 250 500 500", "C 255 165 0\n") + text("250 50", "INTEGRATOR") +
                   rect("140 150 5 5", yellow) + text("240 150", "Integrator Function") + returnEntry},
      {kDiff, rect("250 250 500 500", "C 102 0 102\n") + text("250 50", "~~~~DIFFERENTIATOR~~~~") +
                  rect("110 150 5 5", yellow) + text("240 150", " Differentiator Function") + returnEntry},
      {kEqn, rect("250 250 500 500", "C 218 165 32\n") + text("250 50", ">>>>EQUATION SOLVER<<<<") +
                 rect("90 150 5 5", yellow) + text("240 150", "Quadratic Equation Solver") +
                 rect("120 200 5 5", yellow) + text("240 200", "Cubic Equation Solver") + returnEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.name);
    offscreen::clearEvents();
    ClickQueue clicks({{400, 400}});
    std::string drawn;
    long updatesAtWait = 0;
    clicks.onWait = [&] {
      drawn = eventScript();
      updatesAtWait = offscreen::updateCount();
    };
    c.screen.fn();
    EXPECT_EQ(drawn, c.script);

    // Every shape is destroyed once, newest first, after the click.
    std::vector<int> created, destroyed;
    for (const auto& e : offscreen::events()) {
      if (e.op == offscreen::Op::Create) created.push_back(e.shape);
      if (e.op == offscreen::Op::Destroy) destroyed.push_back(e.shape);
    }
    EXPECT_EQ(destroyed, std::vector<int>(created.rbegin(), created.rend()));
    EXPECT_EQ(offscreen::updateCount() - updatesAtWait, static_cast<long>(created.size()))
        << "one picture update per destruction";
  }
}

// ---- The main loop ----------------------------------------------------------------

// Collects standard output and notes whether the window was open when it was first written.
class ProbeBuf : public std::streambuf {
 public:
  std::string text;
  bool written = false, openAtFirstWrite = false;
  void reset() {
    text.clear();
    written = openAtFirstWrite = false;
  }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) put(std::string(1, traits_type::to_char_type(c)));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    put(std::string(s, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  void put(const std::string& s) {
    if (!written) openAtFirstWrite = offscreen::windowOpen();
    written = true;
    text += s;
  }
};

class MainLoop : public OffscreenTest {
 protected:
  ProbeBuf out;
  ConsoleCapture console{"", &out};  // a tool meets the end of input at once
};

using namespace menupoints;

TEST_F(MainLoop, EndsWithoutATool) {
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::string output;
    std::vector<std::uint32_t> backgrounds;  // the screen shown at each wait
  };
  const Case cases[] = {
      {"graph plotter", {kGraphPlotter}, "It is in the other program", {kRed}},
      {"exit", {kExit}, "", {kRed}},
      {"miss rebuilds the main menu", {kMiss, kMiss, kExit}, "", {kRed, kRed, kRed}},
      {"round trips",
       {kDifferentiation, kReturn, kIntegrator, kReturn, kEquationSolver, kMiss, kReturn, kIntegrator, kMiss,
        kReturn, kGraphPlotter},
       "It is in the other program",
       {kRed, kPurple, kRed, kOrange, kRed, kGoldenrod, kGoldenrod, kRed, kOrange, kOrange, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.reset();
    ClickQueue clicks(c.clicks);
    std::vector<std::uint32_t> seen;
    clicks.onWait = [&] { seen.push_back(offscreen::pixel(250, 480)); };
    EXPECT_EQ(calculatorMain(), 0);
    EXPECT_EQ(out.text, c.output);
    EXPECT_EQ(seen, c.backgrounds);
    EXPECT_TRUE(offscreen::windowOpen()) << "the window is not closed on this path";
    closeCanvas();
  }
}

TEST_F(MainLoop, ToolEntryClosesTheWindowFirst) {
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    const char* firstPrompt;
  };
  const Case cases[] = {
      {"derivative", {kDifferentiation, kFirstEntry}, "ENTER THE FUNCTION: "},
      {"integrator", {kIntegrator, kFirstEntry}, "Press 0 to find the integral"},
      {"quadratic", {kEquationSolver, kFirstEntry}, "For the quadratic equation"},
      {"cubic", {kEquationSolver, kMiss, kCubicEntry}, "ENTER a (NON-ZERO!!): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.reset();
    ClickQueue clicks(c.clicks);
    EXPECT_EQ(calculatorMain(), 1) << "the end of input refused at the first question";
    EXPECT_EQ(clicks.waits, static_cast<int>(c.clicks.size())) << "no menu after the tool";
    EXPECT_FALSE(offscreen::windowOpen());
    ASSERT_TRUE(out.written) << "the tool did not run";
    EXPECT_FALSE(out.openAtFirstWrite) << "the tool ran beside the window";
    EXPECT_EQ(out.text.rfind(c.firstPrompt, 0), 0u) << out.text;
  }
}

}  // namespace
