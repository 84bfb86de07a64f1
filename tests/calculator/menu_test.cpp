// The calculator's menu screens and main loop on the off-screen canvas: clicks come from a
// script, and the picture is read at every wait for a click.
#include "calculator/menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calculator/tool_table.h"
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
  // Counts only what the log holds, so a caller clears the events while the canvas has no shapes.
  // A shape made before the clearing and destroyed after it would push the count below zero.
  int n = 0;
  for (const auto& e : offscreen::events()) {
    if (e.op == offscreen::Op::Create) ++n;
    if (e.op == offscreen::Op::Destroy) --n;
  }
  return n;
}

// The canvas is opened once per test and shared by every case in the test's loop, so a shape left
// behind by one case would still lie under the next one.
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

// The tools of a sub-menu, from the table, in its order.
std::vector<const Tool*> toolsOn(SubMenu menu) {
  std::vector<const Tool*> tools;
  for (const Tool& t : calculatorTools())
    if (t.entry.menu == menu) tools.push_back(&t);
  return tools;
}

// A click at (x, y) on a screen; code 0 is a miss. A miss on a sub-menu is followed by a
// click on "Return to Main Menu", which the nested copy returns.
struct RegionCase {
  // A code of 0 marks a miss, not always the return value: the main menu returns 0 itself, while a
  // sub-menu returns what its nested copy was answered.
  Screen screen;
  int x, y, code;
};

// Bounds are pinned by neighbouring pixels, one outside and one inside. On the main menu's first
// entry x = 150 misses and 151 hits, 319 hits and 320 misses, so the columns that hit are 151 to
// 319; the rows are 141 to 159 in the same way.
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
    // The second click lies inside the return entry of all three sub-menus. After a hit, or a miss
    // on the main menu, it must stay unused, which the wait counts below prove.
    ClickQueue clicks({{c.x, c.y}, {400, 400}});
    int code = c.screen.fn();
    bool isMain = c.screen.fn == &mainscreen;
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(clicks.waits, 1);
    } else if (isMain) {
      // The main menu does not nest on a miss: it returns after a single wait and leaves the
      // rebuilding to its caller.
      EXPECT_EQ(code, 0);
      EXPECT_EQ(clicks.waits, 1);
    } else {
      // 3 is the return entry's code, so this value can only come from the second click, passed
      // out through the first copy.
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
    SubMenu menu;
    std::uint32_t background;
  };
  for (const Case& m :
       {Case{kInteg, SubMenu::integrator, kOrange}, Case{kDiff, SubMenu::differentiator, kPurple},
        Case{kEqn, SubMenu::equationSolver, kGoldenrod}}) {
    // The background and the title, a marker and a label for each tool, the return entry's.
    const struct {
      Screen screen;
      int shapes;
      std::uint32_t background;
    } c{m.screen, 4 + 2 * static_cast<int>(toolsOn(m.menu).size()), m.background};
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
  // The marker columns follow from centre and width. A marker at 160, 10 wide, starts at 155 and
  // is read at 156; one at 280, 5 wide, starts at 277.5 and is read at 278.
  const Case cases[] = {
      {kMain, kRed, 156, 150, 240, 150, true},      {kMain, kRed, 360, 400, 400, 400, true},
      {kInteg, kOrange, 278, 400, 240, 150, false}, {kDiff, kPurple, 278, 400, 240, 150, false},
      {kEqn, kGoldenrod, 88, 150, 240, 200, false}, {kEqn, kGoldenrod, 278, 400, 400, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen.name) + " marker (" + std::to_string(c.markerX) + ", " +
                 std::to_string(c.markerY) + ")");
    ClickQueue clicks({{400, 400}});
    // The pixels have to be read inside the wait, because the screen's shapes are already
    // destroyed when its function returns.
    clicks.onWait = [&] {
      EXPECT_EQ(offscreen::pixel(2, 2), c.background);
      EXPECT_EQ(offscreen::pixel(497, 497), c.background);
      EXPECT_EQ(offscreen::pixel(c.markerX, c.markerY), kYellow);
      // The text's box starts 8 rows above its reference point.
      int white = 0, ink = 0;
      // The sample is 18 rows by 41 columns, 738 pixels around the text's reference point, so the
      // two minimum counts below leave wide room for the exact shape of the letters.
      for (int y = c.textY - 7; y <= c.textY + 10; ++y) {
        for (int x = c.textX - 20; x <= c.textX + 20; ++x) {
          std::uint32_t p = offscreen::pixel(x, y);
          int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (p == kWhite) ++white;
          // Ink is matched by thresholds, not by one exact value, so dark or strongly red pixels
          // count even if blended a little. A half-blended red such as (255, 128, 128) counts
          // neither as ink nor as white.
          if (c.redText ? (r > 180 && g < 90 && b < 90) : (r < 90 && g < 90 && b < 90)) ++ink;
        }
      }
      EXPECT_GT(white, 100) << "white text box";
      EXPECT_GT(ink, 10) << "characters in the text's colour";
      // The box begins at textY - 8, so the row at textY - 9 is the last one above it and must
      // still show the background.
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
    // Operations without a case here, destruction among them, add no line, so the script holds
    // creations, colours and fills alone.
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
  // A sub-menu: its background and title, then each of its tools' entries from the table (a
  // yellow marker square 5 wide at the entry's marker x, the label at x 240), then the return.
  auto entries = [&](SubMenu menu) {
    std::string script;
    for (const Tool* t : toolsOn(menu)) {
      std::ostringstream marker, label;
      marker << t->entry.marker << ' ' << t->entry.y << " 5 5";
      label << "240 " << t->entry.y;
      script += rect(marker.str().c_str(), yellow) + text(label.str().c_str(), t->entry.label);
    }
    return script + returnEntry;
  };
  struct Case {
    Screen screen;
    std::string script;
  };
  const Case cases[] = {
      {kMain, mainScript},
      {kInteg, rect("250 250 500 500", "C 255 165 0\n") + text("250 50", "INTEGRATOR") +
                   entries(SubMenu::integrator)},
      {kDiff, rect("250 250 500 500", "C 102 0 102\n") + text("250 50", "~~~~DIFFERENTIATOR~~~~") +
                  entries(SubMenu::differentiator)},
      {kEqn, rect("250 250 500 500", "C 218 165 32\n") + text("250 50", ">>>>EQUATION SOLVER<<<<") +
                 entries(SubMenu::equationSolver)},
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
  // No buffer area is set, so single characters arrive here at once. The result must differ from
  // eof even when c is eof, since eof would report a failure to the stream.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) put(std::string(1, traits_type::to_char_type(c)));
    return traits_type::not_eof(c);
  }
  // Returning n says that all characters were taken; a smaller count would make the stream set its
  // bad bit.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    put(std::string(s, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  void put(const std::string& s) {
    // The window is looked at once, before the flag is set, so later writes cannot change the
    // recorded state.
    if (!written) openAtFirstWrite = offscreen::windowOpen();
    written = true;
    text += s;
  }
};

class MainLoop : public OffscreenTest {
 protected:
  // Declared before the console, which is given its address: members are built in this order and
  // destroyed in reverse, so the buffer outlives its user.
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
    // One buffer serves all cases of the test, so without this the text of earlier cases would
    // still be in it at the comparison.
    out.reset();
    ClickQueue clicks(c.clicks);
    std::vector<std::uint32_t> seen;
    // One colour is stored per wait, so comparing the lists also checks the number of waits. The
    // round trips have 11 clicks and 11 backgrounds, with a sub-menu's colour twice in a row after
    // a miss.
    clicks.onWait = [&] { seen.push_back(offscreen::pixel(250, 480)); };
    EXPECT_EQ(calculatorMain(), 0);
    EXPECT_EQ(out.text, c.output);
    EXPECT_EQ(seen, c.backgrounds);
    EXPECT_TRUE(offscreen::windowOpen()) << "the window is not closed on this path";
    // The loop returns with its window still open here, so the case closes it before the next one
    // starts.
    closeCanvas();
  }
}

// Every tool of the table, its entry clicked after a miss on its sub-menu: the window closes
// before the tool writes anything, and no menu follows it.
TEST_F(MainLoop, ToolEntryClosesTheWindowFirst) {
  const std::map<SubMenu, Click> toSubMenu = {{SubMenu::differentiator, kDifferentiation},
                                              {SubMenu::integrator, kIntegrator},
                                              {SubMenu::equationSolver, kEquationSolver}};
  for (const Tool& t : calculatorTools()) {
    SCOPED_TRACE(std::string(t.name));
    std::string alone;
    {
      ConsoleCapture console;
      t.run(false);
      alone = console.output();
    }
    out.reset();
    const std::vector<Click> clicks{
        toSubMenu.at(t.entry.menu), kMiss, {(t.entry.x0 + t.entry.x1) / 2, (t.entry.y0 + t.entry.y1) / 2}};
    ClickQueue queue(clicks);
    EXPECT_EQ(calculatorMain(), 1) << "the end of input refused at the first question";
    EXPECT_EQ(queue.waits, static_cast<int>(clicks.size())) << "no menu after the tool";
    EXPECT_FALSE(offscreen::windowOpen());
    ASSERT_TRUE(out.written) << "the tool did not run";
    EXPECT_FALSE(out.openAtFirstWrite) << "the tool ran beside the window";
    EXPECT_EQ(out.text, alone);
  }
}

}  // namespace

// ---- The keyboard ------------------------------------------------------------------

namespace keys {

constexpr std::uint32_t kBlack = 0x000000;

struct Box {
  int x0, x1, y0, y1;
};
// The main menu's entries, in order.
const Box kMainEntries[] = {{151, 319, 141, 159},
                            {151, 319, 191, 209},
                            {151, 319, 241, 259},
                            {151, 319, 296, 304},
                            {356, 409, 391, 409}};

// Whether the focus frame is drawn around the box: black on the ring two pixels outside its
// bounds, white on the ring just outside them, at the middle of each side.
bool framed(const Box& b) {
  const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
  return offscreen::pixel(b.x0 - 2, my) == kBlack && offscreen::pixel(b.x1 + 2, my) == kBlack &&
         offscreen::pixel(mx, b.y0 - 2) == kBlack && offscreen::pixel(mx, b.y1 + 2) == kBlack &&
         offscreen::pixel(b.x0 - 1, my) == kWhite && offscreen::pixel(b.x1 + 1, my) == kWhite &&
         offscreen::pixel(mx, b.y0 - 1) == kWhite && offscreen::pixel(mx, b.y1 + 1) == kWhite;
}

// The entry framed at this wait, -1 for none; -2 for more than one.
int framedEntry(const std::vector<Box>& entries) {
  int found = -1;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (framed(entries[k])) found = found == -1 ? int(k) : -2;
  return found;
}

Input key(Key k) { return keyPress(k); }

}  // namespace keys

// Up, Down and Tab move the focus over the main menu's entries, round the ends; Return or
// Space chooses the entry in focus (nothing without one); the digits choose directly. The
// frame shows from the first key that moves it, on one entry at a time.
TEST_F(Screens, MainMenuByKeys) {
  using keys::key;
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    int code;
    std::vector<int> framed;  // the entry framed at each wait (-1: none)
  };
  const Case cases[] = {
      {"down, return", {key(Key::down), key(Key::enter)}, 1, {-1, 0}},
      {"down twice, space", {key(Key::down), key(Key::down), key(Key::space)}, 2, {-1, 0, 1}},
      {"up from none is the last", {key(Key::up), key(Key::enter)}, 5, {-1, 4}},
      {"tab round the end",
       {key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab),
        key(Key::enter)},
       1,
       {-1, 0, 1, 2, 3, 4, 0}},
      {"shift+tab goes back", {key(Key::tab), keyPress(Key::tab, true), key(Key::enter)}, 5, {-1, 0, 4}},
      {"return and space without focus, then up twice",
       {key(Key::enter), key(Key::space), key(Key::down), key(Key::up), key(Key::up), key(Key::enter)},
       4,
       {-1, -1, -1, 0, 4, 3}},
      {"keys the menu does not use", {key(Key::plus), key(Key::f), key(Key::digit3)}, 3, {-1, -1, -1}},
      {"digit 1", {key(Key::digit1)}, 1, {-1}},
      {"digit 5 with the focus elsewhere", {key(Key::down), key(Key::digit5)}, 5, {-1, 0}},
      {"a click still chooses", {key(Key::down), pressAt(240, 250)}, 3, {-1, 0}},
  };
  const std::vector<keys::Box> entries(std::begin(keys::kMainEntries), std::end(keys::kMainEntries));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offscreen::clearEvents();
    InputQueue inputs(c.inputs);
    std::vector<int> seen;
    inputs.onWait = [&] { seen.push_back(keys::framedEntry(entries)); };
    EXPECT_EQ(mainscreen(), c.code);
    EXPECT_EQ(seen, c.framed);
    EXPECT_EQ(liveShapes(), 0) << "shapes left on the canvas";
  }
}

// On a sub-menu the focus runs over its tools' entries (those of the table) and "Return to
// Main Menu"; Escape goes back to the main menu, and the digits do nothing there.
TEST_F(Screens, SubMenusByKeys) {
  using keys::key;
  struct Menu {
    SubMenu menu;
    Screen screen;
    int returnRight;
  };
  const Menu menus[] = {{SubMenu::differentiator, kDiff, 449},
                        {SubMenu::integrator, kInteg, 489},
                        {SubMenu::equationSolver, kEqn, 449}};
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.screen.name);
    std::vector<keys::Box> entries;
    for (const Tool& t : calculatorTools())
      if (t.entry.menu == m.menu) entries.push_back({t.entry.x0, t.entry.x1, t.entry.y0, t.entry.y1});
    entries.push_back({281, m.returnRight, 391, 409});
    const int tools = int(entries.size()) - 1;

    // Down to each entry in turn; Return on "Return to Main Menu" gives its code.
    std::vector<Input> inputs(entries.size(), key(Key::down));
    inputs.push_back(key(Key::enter));
    std::vector<int> expected{-1};
    for (int k = 0; k <= tools; ++k) expected.push_back(k);
    InputQueue queue(inputs);
    std::vector<int> seen;
    queue.onWait = [&] { seen.push_back(keys::framedEntry(entries)); };
    EXPECT_EQ(m.screen.fn(), 3);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(liveShapes(), 0);

    for (const auto& [inputs2, waits] : {std::pair{std::vector<Input>{windowClosed(true)}, 1},
                                         std::pair{std::vector<Input>{key(Key::digit1), key(Key::digit2),
                                                                      key(Key::down), windowClosed(true)},
                                                   4}}) {
      InputQueue escape(inputs2);
      EXPECT_EQ(m.screen.fn(), 3) << "Escape goes back";
      EXPECT_EQ(escape.waits, waits);
      EXPECT_EQ(liveShapes(), 0);
    }
  }
}

// Every tool of the table reached by keys alone: the main menu's digit for its sub-menu,
// Down to its entry, Return. The tool runs as its click runs it.
TEST_F(MainLoop, EveryToolByKeys) {
  const std::map<SubMenu, Key> digitOf = {{SubMenu::differentiator, Key::digit2},
                                          {SubMenu::integrator, Key::digit3},
                                          {SubMenu::equationSolver, Key::digit4}};
  std::map<SubMenu, int> place;
  for (const Tool& t : calculatorTools()) {
    SCOPED_TRACE(std::string(t.name));
    std::vector<Input> inputs{keyPress(digitOf.at(t.entry.menu))};
    inputs.insert(inputs.end(), std::size_t(++place[t.entry.menu]), keyPress(Key::down));
    inputs.push_back(keyPress(Key::enter));
    out.reset();
    std::string alone;
    {
      ConsoleCapture console;
      t.run(false);
      alone = console.output();
    }
    InputQueue queue(inputs);
    EXPECT_EQ(calculatorMain(), 1) << "the end of input refused at the first question";
    EXPECT_EQ(queue.waits, static_cast<int>(inputs.size()));
    EXPECT_FALSE(offscreen::windowOpen());
    EXPECT_EQ(out.text, alone);
  }
}

// Escape on the main menu closes the window as its close button does: the run ends there.
TEST_F(MainLoop, EscapeOnTheMainMenuEnds) {
  InputQueue queue({keyPress(Key::digit2), windowClosed(true), windowClosed(true)});
  std::vector<std::uint32_t> seen;
  queue.onWait = [&] { seen.push_back(offscreen::pixel(250, 480)); };
  EXPECT_EQ(calculatorMain(), 0);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{kRed, kPurple, kRed})) << "back to the main menu, then the end";
  EXPECT_EQ(out.text, "");
}

// Asking again with the menus: after each tool (and after "Graph Plotter") the main menu
// comes back, until EXIT or the window is closed; the status is 1 when any answer was
// refused. A dialogue that ends without a line break gets one before the next.
class MenusAgain : public OffscreenTest {};

TEST_F(MenusAgain, TheMainMenuComesBack) {
  using namespace menupoints;
  const std::string derivative =
      "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: \n"
      "Funct1ion is differentiable at 0\nValue of the derivative is: 1\n";
  const std::string outside =
      "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: \n"
      "Bad input.Point not in domain. \n";
  struct Case {
    const char* name;
    std::string input;
    std::vector<Click> clicks;  // then the window is closed
    std::string output;
    int status;
    std::vector<std::uint32_t> backgrounds;  // the screen shown at each wait
  };
  const Case cases[] = {
      {"a tool, then EXIT",
       "sin( 0\n",
       {kDifferentiation, kFirstEntry, kExit},
       derivative,
       0,
       {kRed, kPurple, kRed}},
      {"two tools, one refused, then EXIT",
       "log( -1\nsin( 0\n",
       {kDifferentiation, kFirstEntry, kDifferentiation, kFirstEntry, kExit},
       outside + derivative,
       1,
       {kRed, kPurple, kRed, kPurple, kRed}},
      {"graph plotter, then the window closed",
       "",
       {kGraphPlotter},
       "It is in the other program\n",
       0,
       {kRed, kRed}},
      {"a refused answer, then the window closed on a sub-menu",
       "log( -1\n",
       {kDifferentiation, kFirstEntry, kIntegrator},
       outside,
       1,
       {kRed, kPurple, kRed, kOrange}},
      {"an answer that is no number: the rest of its line goes",
       "x 2\n1 -3 2\n",
       {kEquationSolver, kFirstEntry, kEquationSolver, kFirstEntry, kExit},
       "For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\nBad input.Expected a number "
       "for "
       "a.\nFor the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\nEnter the value of b:\n"
       "Enter the value of c:\n\nROOTS ARE REAL AND DIFFERENT.\nRoot 1 = 2\nRoot 2 = 1\n",
       1,
       {kRed, kGoldenrod, kRed, kGoldenrod, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console(c.input);
    std::vector<Input> inputs;
    for (const Click& k : c.clicks) inputs.push_back(pressAt(k.first, k.second));
    inputs.push_back(windowClosed());
    InputQueue queue(inputs);
    std::vector<std::uint32_t> seen;
    queue.onWait = [&] { seen.push_back(offscreen::pixel(250, 480)); };
    EXPECT_EQ(calculatorMain(false, true), c.status);
    EXPECT_EQ(console.output(), c.output);
    EXPECT_EQ(seen, c.backgrounds);
  }
}
