// Exploring the finished picture, in process against the off-screen canvas: the new-range
// arithmetic, clicks told from drags, the readout, refused ranges, the scans' stop hook, and
// every new view the same picture, pixel for pixel, as the plot of its range typed anew.
#include "plotter/explore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "plotter/graphplotter.h"
#include "tests/support/bits.h"

namespace {

void expectRange(PlotRange got, double a, double b) {
  EXPECT_EQ(bits(got.a), bits(a)) << got.a << " != " << a;
  EXPECT_EQ(bits(got.b), bits(b)) << got.b << " != " << b;
}

TEST(ExploreArithmetic, NewRangesFromTheViewsRangeAndTheColumn) {
  // [0, 4] spreads 1 per 100 columns: every figure is exact.
  EXPECT_EQ(pointAt(0, 4, 150), 1);
  EXPECT_EQ(pointAt(0, 4, 50), 0);
  EXPECT_EQ(pointAt(0, 4, 450), 4);
  EXPECT_EQ(pointAt(0, 4, 3), 0);    // columns outside the frame count as its edges
  EXPECT_EQ(pointAt(0, 4, 499), 4);  // (the pointer can be in the margins)
  const PlotView whole{0, 4, 0, -1, 1};
  // sr( over [-2, 2]: drawn from j = 0, 1 per 200 columns; the undefined start stays.
  const PlotView undefinedStart{-2, 2, 0, 0, 1.5};
  struct Case {
    const char* what;
    PlotRange got;
    double a, b;
  };
  const Case cases[] = {
      {"in about column 150", zoomIn(whole, 150), 0.5, 2.5},
      {"in about the left edge", zoomIn(whole, 50), 0, 2},
      {"in about the right edge", zoomIn(whole, 450), 2, 4},
      {"in, left of the frame", zoomIn(whole, 10), 0, 2},
      {"out about column 150", zoomOut({0.5, 2.5, 0.5, -1, 1}, 150), 0, 4},
      {"out about the middle", zoomOut(whole, 250), -2, 6},
      {"pan right 100 pixels", panBy(whole, 100), -1, 3},
      {"pan left 100 pixels", panBy(whole, -100), 1, 5},
      {"pan by nothing", panBy({-3, 5, -3, 0, 1}, 0), -3, 5},
      // t0 = 1 under the middle column; the start -2 is 3 from it.
      {"undefined start: in about the middle", zoomIn(undefinedStart, 250), -0.5, 1.5},
      {"undefined start: out about the middle", zoomOut(undefinedStart, 250), -5, 3},
      {"undefined start: in about its left edge", zoomIn(undefinedStart, 50), -1, 1},
      // 40 pixels at the drawn scale 2 / 400: the width 4 stays.
      {"undefined start: pan right 40 pixels", panBy(undefinedStart, 40), -2.2, 1.8},
      {"undefined start: pan left 40 pixels", panBy(undefinedStart, -40), -1.8, 2.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRange(c.got, c.a, c.b);
  }
  // Where rounding shows, the formulas hold in doubles, in their order.
  const double a = -0.3, j = 0.1, b = 0.7, t0 = j + (b - j) * (123.0 - 50) / 400;
  const PlotView v{a, b, j, 0, 1};
  EXPECT_EQ(bits(pointAt(j, b, 123)), bits(t0));
  expectRange(zoomIn(v, 123), t0 - (t0 - a) / 2, t0 + (b - t0) / 2);
  expectRange(zoomOut(v, 123), t0 - 2 * (t0 - a), t0 + 2 * (b - t0));
  expectRange(panBy(v, 37), a - 37 * (b - j) / 400, b - 37 * (b - j) / 400);
}

TEST(ExploreArithmetic, NewYRangesFromTheViewsYRangeAndTheRow) {
  // [-2, 2] spreads 1 per 100 rows, upward: every figure is exact.
  const PlotView v{0, 1, 0, -2, 2};
  EXPECT_EQ(valueAt(v, 450), -2);
  EXPECT_EQ(valueAt(v, 350), -1);
  EXPECT_EQ(valueAt(v, 50), 2);
  EXPECT_EQ(valueAt(v, 20), 2);    // rows outside the frame count as its edges
  EXPECT_EQ(valueAt(v, 480), -2);
  struct Case {
    const char* what;
    YRange got;
    double low, high;
  };
  const Case cases[] = {
      {"in about row 350", zoomYIn(v, 350), -1.5, 0.5},
      {"in about the top edge", zoomYIn(v, 50), 0, 2},
      {"out about the middle", zoomYOut(v, 250), -4, 4},
      {"out about row 350", zoomYOut(v, 350), -3, 5},
      {"pan down 100 pixels: the values move up", panYBy(v, 100), -1, 3},
      {"pan up 100 pixels", panYBy(v, -100), -3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bits(c.got.low), bits(c.low)) << c.got.low;
    EXPECT_EQ(bits(c.got.high), bits(c.high)) << c.got.high;
  }
  // Where rounding shows, the formulas hold in doubles, in their order.
  const PlotView w{0, 1, 0, -0.3, 0.7};
  const double y0 = -0.3 + (0.7 - -0.3) * (450 - 123.0) / 400;
  EXPECT_EQ(bits(valueAt(w, 123)), bits(y0));
  EXPECT_EQ(bits(zoomYIn(w, 123).low), bits(y0 - (y0 - -0.3) / 2));
  EXPECT_EQ(bits(zoomYOut(w, 123).high), bits(y0 + 2 * (0.7 - y0)));
  EXPECT_EQ(bits(panYBy(w, 37).low), bits(-0.3 + 37 * (0.7 - -0.3) / 400));
}

TEST(ExploreClicks, APressIsAClickUnlessThePointerMovesThreePixels) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> moves;  // while the button is down
    int x, y;                                // where it comes up
    PressTracker::Outcome outcome;
    int dx;
  };
  using O = PressTracker::Outcome;
  const Case cases[] = {
      {"still", {}, 100, 100, O::click, 0},
      {"2 pixels each way", {{101, 99}}, 102, 98, O::click, 2},
      {"3 pixels right at the release", {}, 103, 100, O::drag, 3},
      {"3 pixels up", {{100, 98}}, 100, 97, O::drag, 0},
      {"3 pixels left", {{98, 100}}, 97, 100, O::drag, -3},
      {"there and back", {{104, 100}, {101, 100}}, 100, 100, O::drag, 0},
      {"far", {{150, 130}, {250, 100}}, 300, 100, O::drag, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressTracker p;
    p.press(100, 100);
    for (const auto& [x, y] : c.moves) p.move(x, y);
    EXPECT_EQ(p.dx(c.x), c.dx);
    EXPECT_EQ(p.release(c.x, c.y), c.outcome);
    EXPECT_FALSE(p.pressed());
  }
  PressTracker none;  // a release without its press (the press that drew the picture)
  EXPECT_EQ(none.release(100, 100), O::none);
  EXPECT_FALSE(none.move(300, 100));
}

TEST(ExploreReadout, XAndFOfXOrUndefinedAtTheColumn) {
  struct Case {
    const char* text;
    PlotView view;  // a, b, j, min, max
    int px;
    const char* want;
  };
  const Case cases[] = {
      {"sin(", {0, 4, 0, -1, 1}, 50, "x = 0  f(x) = 0"},
      {"sin(", {0, 4, 0, -1, 1}, 150, "x = 1  f(x) = 0.841471"},
      {"sin(", {0, 4, 0, -1, 1}, 480, "x = 4  f(x) = -0.756802"},  // beyond the frame: its edge
      {"log(", {-1, 1, -1, -1, 1}, 50, "x = -1  f(x) undefined"},
      {"log(", {-1, 1, -1, -1, 1}, 250, "x = 0  f(x) undefined"},  // log 0 is not finite
      {"log(", {-1, 1, -1, -1, 1}, 450, "x = 1  f(x) = 0"},
      {"sin(log(", {-1, 1, -1, -1, 1}, 150, "x = -0.5  f(x) undefined"},  // the domain check passes, NaN
      {"sr(sin(", {3, 4, 3, 0, 1}, 350, "x = 3.75  f(x) undefined"},
      // Narrow views: x gets the digits that tell neighbouring columns apart.
      {"sin(", {3.14, 3.1404, 3.14, 0, 1}, 251, "x = 3.140201  f(x) = 0.00139165"},
      {"^1(", {1e6, 1e6 + 4e-6, 1e6, 0, 1}, 150, "x = 1000000.000001  f(x) = 1e+06"},
      // At least the labels' 6 digits, where 3 would tell the columns apart...
      {"sin(", {0, 4.111, 0, -1, 1}, 51, "x = 0.0102775  f(x) = 0.0102773"},
      // ... and at most 17, for the narrowest view: neighbouring columns one ulp apart.
      {"^1(", {1, 1 + 400 * 2.220446049250313e-16, 1, 0, 1}, 51, "x = 1.0000000000000002  f(x) = 1"},
      {"^1(", {1, 1 + 400 * 2.220446049250313e-16, 1, 0, 1}, 52, "x = 1.0000000000000004  f(x) = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at column " + std::to_string(c.px));
    EXPECT_EQ(readoutText(CompiledFunction(c.text), c.view, c.px), c.want);
  }
}

TEST(ExploreScan, TheStopHookSeesTheWalkAndCanEndIt) {
  const CompiledFunction f("sin(");
  double j = 0, min = 0, max = 0;
  ASSERT_TRUE(scanRange(f, 0, 0.05, j, min, max));
  double j2 = 1, min2 = 1, max2 = 1, last = -1;
  bool rising = true;
  ASSERT_TRUE(scanRange(f, 0, 0.05, j2, min2, max2, [&](double done) {
    rising = rising && done > last;
    last = done;
    return true;
  }));
  EXPECT_TRUE(rising);
  EXPECT_GT(last, 0.999);  // the part done up to the last point, which lies just below b
  EXPECT_LE(last, 1);
  EXPECT_EQ(bits(j2), bits(j));
  EXPECT_EQ(bits(min2), bits(min));
  EXPECT_EQ(bits(max2), bits(max));

  int calls = 0;
  EXPECT_FALSE(scanRange(f, 0, 1000, j, min, max, [&](double) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
}

TEST(ExploreScan, RangesTheDialogueRefuses) {
  struct Case {
    const char* text;
    double a, b;
    RangeProblem problem;
  };
  const Case cases[] = {
      {"sin(", 0, 1073741824, RangeProblem::endTooLarge},
      {"sin(", -1073741824, 0, RangeProblem::startTooLarge},
      {"sin(", 1e15, 1.0000000001e15, RangeProblem::startTooLarge},
      {"sin(", 1, 0, RangeProblem::reversed},
      {"sr(sin(", 3.5, 4, RangeProblem::definedNowhere},
      {"sin(", 2, 2, RangeProblem::empty},
      {"sin(", -0.0, 0.0, RangeProblem::empty},
      {"sr(", -0.000001, 0, RangeProblem::definedOnlyAtEnd},  // the second point, 0, is the end
      {"sin(", 1, 1.0000000000000002, RangeProblem::tooNarrow},
      // Columns are told apart down to one ulp: at 1, 400 ulps across the frame is the edge.
      {"sin(", 1, 1 + 400 * 2.220446049250313e-16, RangeProblem::tooNarrow},
      {"sin(", 1, 1 + 401 * 2.220446049250313e-16, RangeProblem::none},
      {"sin(", -1 - 401 * 2.220446049250313e-16, -1, RangeProblem::none},
      {"sin(", -1 - 400 * 2.220446049250313e-16, -1, RangeProblem::tooNarrow},
      {"sin(", 0, 1, RangeProblem::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    PlotView v;
    EXPECT_EQ(makeView(CompiledFunction(c.text), c.a, c.b, v), c.problem);
  }
}

// ---- the loop, with scripted inputs ----

// The text of the last Text made on a row.
std::string lastTextAt(double row) {
  const auto& events = offscreen::events();
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->op == offscreen::Op::Create && it->kind == offscreen::Kind::Text && it->b == row) return it->text;
  return "";
}

using Picture = std::vector<std::uint32_t>;

Picture currentPicture() {
  Picture p(500 * 500);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) p[y * 500 + x] = offscreen::pixel(x, y);
  return p;
}

int differentPixels(const Picture& a, const Picture& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

Input at(Input::Kind kind, int x, int y) { return Input{.kind = kind, .x = x, .y = y}; }
Input wheel(int x, int y, int notches) {
  Input in = at(Input::Kind::wheel, x, y);
  in.notches = notches;
  return in;
}
Input key(Key k) {
  Input in{.kind = Input::Kind::key};
  in.key = k;
  return in;
}
const Input kAway = at(Input::Kind::motion, 10, 490);  // out of the frame: no readout
const Input kClick[] = {at(Input::Kind::press, 250, 250), at(Input::Kind::release, 250, 250)};

class ExploreLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreen::enable(true);
    saved = std::cerr.rdbuf(errors.rdbuf());
  }
  void TearDown() override {
    std::cerr.rdbuf(saved);
    if (offscreen::windowOpen()) closeCanvas();
    offscreen::setClickScript(nullptr);
    offscreen::setInputScript(nullptr);
    offscreen::enable(false);
  }

  // One step of a script: before its input is given, check looks at the picture the inputs
  // before it made.
  struct Step {
    Input input;
    std::function<void()> check = nullptr;
  };

  // Plots text over [a, b] as typed, clicks once, then gives the steps' inputs; after the
  // last the wait must have ended (by a click or a close). Returns the standard output.
  std::string run(const std::string& text, const std::string& range, const std::vector<Step>& steps,
                  const std::optional<YRange>& y = std::nullopt, const PlotOptions& options = {}) {
    bool firstClick = false;
    offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
      if (firstClick) return std::nullopt;
      firstClick = true;
      return std::make_pair(250, 250);
    });
    std::size_t next = 0;
    offscreen::setInputScript([&]() -> std::optional<Input> {
      if (next == steps.size()) {
        ADD_FAILURE() << "the wait goes on after the last input";
        return std::nullopt;
      }
      const Step& s = steps[next++];
      if (s.check) s.check();
      return s.input;
    });
    std::istringstream in(text + "\n" + range + "\n");
    std::ostringstream out;
    grapher(in, out, y, options);
    EXPECT_EQ(next, steps.size());
    offscreen::setInputScript(nullptr);
    offscreen::setClickScript(nullptr);
    return out.str();
  }

  // The picture plotpad draws for text with the range typed (and the y range given), at its
  // second click.
  static Picture plotOf(const std::string& text, const std::string& range,
                        const std::optional<YRange>& y = std::nullopt, const PlotOptions& options = {}) {
    Picture p;
    int clicks = 0;
    offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
      if (++clicks == 2) p = currentPicture();
      return std::make_pair(250, 250);
    });
    std::istringstream in(text + "\n" + range + "\n");
    std::ostringstream out;
    grapher(in, out, y, options);
    offscreen::setClickScript(nullptr);
    return p;
  }

  std::vector<std::string> rangeLines() const {
    std::vector<std::string> lines;
    std::istringstream all(errors.str());
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    return lines;
  }

  // A check that keeps the picture and the range of the last line on standard error.
  std::function<void()> keep() {
    return [this] {
      const auto lines = rangeLines();
      ASSERT_FALSE(lines.empty());
      kept.emplace_back(lines.back(), currentPicture());
    };
  }

  std::ostringstream errors;
  std::streambuf* saved = nullptr;
  std::vector<std::pair<std::string, Picture>> kept;
};

TEST_F(ExploreLoop, EveryViewIsThePlotOfItsRangeTypedAnew) {
  int shiftWhileDragging = 0;
  const std::vector<Step> steps = {
      {wheel(150, 250, 1)},
      {kAway},
      {wheel(350, 200, -1), keep()},
      {kAway},
      {at(Input::Kind::press, 300, 250), keep()},
      {at(Input::Kind::motion, 280, 250)},
      {at(Input::Kind::motion, 250, 250)},
      {at(Input::Kind::release, 200, 250), [&] { shiftWhileDragging = offscreen::pictureShift(); }},
      {kAway},
      {key(Key::plus), keep()},
      {wheel(120, 300, 2), keep()},  // two notches at once: 4 times
      {kAway},
      {key(Key::right), keep()},
      {key(Key::left), keep()},
      {key(Key::minus), keep()},
      {key(Key::r), keep()},
      {key(Key::plus), keep()},
      {key(Key::home), keep()},
      {kClick[0], keep()},
      {kClick[1]},
  };
  const std::string said = run("sin(", "0 2", steps);
  EXPECT_EQ(said, "ENTER THE EQUATION: Enter the range: ");  // standard output as ever
  EXPECT_EQ(shiftWhileDragging, -50);
  EXPECT_EQ(offscreen::pictureShift(), 0);
  // A line for each view, its range as typed; where the figures are exact they are checked.
  const auto lines = rangeLines();
  ASSERT_EQ(lines.size(), 11u) << errors.str();
  const std::pair<int, const char*> exact[] = {
      {0, "plotpad: range 0.25 1.25"},  // in about x = 0.5
      {1, "plotpad: range -0.5 1.5"},   // out about x = 1, column 350 of [0.25, 1.25]
      {2, "plotpad: range 0 2"},        // dragged 100 pixels left: half the width to the right
      {3, "plotpad: range 0.5 1.5"},    // + about the middle
      {8, "plotpad: range 0 2"},        // r: the range as typed
      {9, "plotpad: range 0.5 1.5"},    // +
      {10, "plotpad: range 0 2"},       // Home: the range as typed
  };
  for (const auto& [n, line] : exact) EXPECT_EQ(lines[n], line) << "line " << n;
  ASSERT_EQ(kept.size(), 11u);
  for (const auto& [line, picture] : kept) {
    SCOPED_TRACE(line);
    const std::string range = line.substr(std::strlen("plotpad: range "));
    EXPECT_EQ(differentPixels(picture, plotOf("sin(", range)), 0);
  }
}

// The clear style with a further curve and the derivative explores as the classic does:
// every view, fitted past the poles again, is its range typed anew with the same options;
// none names a y range of its own.
TEST_F(ExploreLoop, TheClearStyleExploresAlike) {
  PlotOptions options;
  options.style = graph::Style::clear;
  options.also.push_back(Function::ofWords("sin("));
  options.derivative = true;
  const std::vector<Step> steps = {
      {wheel(150, 250, 1)}, {kAway},           {key(Key::right), keep()}, {key(Key::minus), keep()},
      {key(Key::r), keep()}, {kClick[0], keep()}, {kClick[1]},
  };
  run("tan(", "-3 3", steps, std::nullopt, options);
  const auto lines = rangeLines();
  ASSERT_EQ(lines.size(), 4u) << errors.str();
  EXPECT_EQ(lines[3], "plotpad: range -3 3");
  ASSERT_EQ(kept.size(), 4u);
  for (const auto& [line, picture] : kept) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("y-range"), std::string::npos);
    const std::string range = line.substr(std::strlen("plotpad: range "));
    EXPECT_EQ(differentPixels(picture, plotOf("tan(", range, std::nullopt, options)), 0);
  }
}

Input shifted(Input in) {
  in.shift = true;
  return in;
}

// A range line: "plotpad: range A B" or "plotpad: range A B y-range C D": the x range as
// typed, and the y range when there is one.
std::pair<std::string, std::optional<YRange>> rangesOf(const std::string& line) {
  std::istringstream in(line.substr(std::strlen("plotpad: range ")));
  std::string a, b, word;
  in >> a >> b;
  YRange y;
  if (in >> word >> y.low >> y.high) return {a + " " + b, y};
  return {a + " " + b, std::nullopt};
}

// Shift with the wheel and with a drag, and f, choose the y range; the x range stays, and
// every view is the plot of its ranges typed anew with --y-range. r goes back to both.
TEST_F(ExploreLoop, TheYRangeOfTheUsersChoosing) {
  int shiftY = 0;
  const std::vector<Step> steps = {
      {shifted(wheel(150, 350, 1))},  // in about row 350 of [-1, 1]: the value -0.5
      {kAway},
      {shifted(at(Input::Kind::press, 300, 250)), keep()},
      {shifted(at(Input::Kind::motion, 300, 280))},
      {shifted(at(Input::Kind::motion, 300, 300))},
      {shifted(at(Input::Kind::release, 300, 350)), [&] { shiftY = offscreen::pictureShiftY(); }},  // 100 down
      {kAway},
      {wheel(250, 250, 1), keep()},  // the wheel alone zooms x, keeping the y range
      {kAway},
      {key(Key::f), keep()},  // fits y to the new x range
      {key(Key::r), keep()},  // back to x and y as typed
      {kClick[0], keep()},
      {kClick[1]},
  };
  run("sin(", "0 6.28", steps);
  EXPECT_EQ(shiftY, 50);
  EXPECT_EQ(offscreen::pictureShiftY(), 0);
  const auto lines = rangeLines();
  ASSERT_EQ(lines.size(), 5u) << errors.str();
  // The values at rows 450 and 50 are sin's extremes over [0, 6.28]; the figures that
  // follow from them are checked through the pictures below.
  EXPECT_EQ(rangesOf(lines[0]).first, "0 6.2800000000000002");
  ASSERT_TRUE(rangesOf(lines[0]).second);
  EXPECT_EQ(rangesOf(lines[1]).first, "0 6.2800000000000002");
  const YRange zoomed = *rangesOf(lines[0]).second, panned = *rangesOf(lines[1]).second;
  EXPECT_EQ(panned.high - panned.low, zoomed.high - zoomed.low);
  EXPECT_GT(panned.low, zoomed.low) << "dragged down: the values move up";
  EXPECT_EQ(rangesOf(lines[2]).first, "1.5700000000000001 4.71");
  EXPECT_EQ(bits(rangesOf(lines[2]).second->low), bits(panned.low));
  const YRange fit = *rangesOf(lines[3]).second;
  EXPECT_LT(fit.low, -0.99);  // sin over [1.57, 4.71] runs from 1 to -1: all of it
  EXPECT_GT(fit.high, 0.99);
  EXPECT_EQ(lines[4], "plotpad: range 0 6.2800000000000002");
  ASSERT_EQ(kept.size(), 5u);
  for (const auto& [line, picture] : kept) {
    SCOPED_TRACE(line);
    const auto [range, y] = rangesOf(line);
    const Picture want = plotOf("sin(", range, y);
    EXPECT_EQ(differentPixels(picture, want), 0);
  }
}

// A y range given on the command line stays through the x zooms and is where r goes back to.
TEST_F(ExploreLoop, AYRangeAsTypedStaysAndIsWhereRGoesBack) {
  const std::vector<Step> steps = {
      {key(Key::plus)},
      {key(Key::f), keep()},
      {key(Key::r), keep()},
      {at(Input::Kind::closed, 0, 0), keep()},
  };
  run("tan(", "0 3", steps, YRange{-2, 2});
  const auto lines = rangeLines();
  ASSERT_EQ(lines.size(), 3u) << errors.str();
  EXPECT_EQ(lines[0], "plotpad: range 0.75 2.25 y-range -2 2");
  EXPECT_EQ(lines[2], "plotpad: range 0 3 y-range -2 2");
  for (const auto& [line, picture] : kept) {
    SCOPED_TRACE(line);
    const auto [range, y] = rangesOf(line);
    EXPECT_EQ(differentPixels(picture, plotOf("tan(", range, y)), 0);
  }
}

// The readout stands above the frame at its top right while the pointer is inside the frame.
TEST_F(ExploreLoop, TheReadoutFollowsThePointerInsideTheFrame) {
  auto inkAbove = [] {
    int n = 0;
    for (int y = 12; y < 36; ++y)
      for (int x = 50; x < 500; ++x) n += offscreen::pixel(x, y) != 0xFFFFFF;
    return n;
  };
  auto inkRightOf = [](int from) {
    int n = 0;
    for (int y = 12; y < 36; ++y)
      for (int x = from; x < 500; ++x) n += offscreen::pixel(x, y) != 0xFFFFFF;
    return n;
  };
  auto lastText = [] { return lastTextAt(25); };
  Picture before;
  const std::vector<Step> steps = {
      {at(Input::Kind::motion, 150, 250), [&] { before = currentPicture(); }},
      {at(Input::Kind::motion, 450, 450),
       [&] {
         EXPECT_EQ(lastText(), "x = 1  f(x) = 0.841471");
         EXPECT_GT(inkAbove(), 50);
         EXPECT_EQ(inkRightOf(451), 0) << "it ends at the frame's right edge";
       }},
      {at(Input::Kind::motion, 451, 250), [&] { EXPECT_EQ(lastText(), "x = 4  f(x) = -0.756802"); }},
      {at(Input::Kind::leave, 0, 0),
       [&] {
         EXPECT_EQ(inkAbove(), 0) << "gone outside the frame";
         EXPECT_EQ(differentPixels(currentPicture(), before), 0);
       }},
      {at(Input::Kind::motion, 250, 250), [&] { EXPECT_EQ(inkAbove(), 0) << "gone when the pointer left"; }},
      {at(Input::Kind::press, 250, 250), [&] { EXPECT_GT(inkAbove(), 50) << "back inside"; }},
      {at(Input::Kind::motion, 300, 250)},
      {at(Input::Kind::release, 300, 250), [&] { EXPECT_EQ(inkAbove(), 0) << "none during a drag"; }},
      {at(Input::Kind::motion, 200, 250)},
      {kClick[0], [&] { EXPECT_GT(inkAbove(), 50) << "back after the drag"; }},
      {kClick[1]},
  };
  run("sin(", "0 4", steps);
  EXPECT_EQ(rangeLines().size(), 1u);
}

// A range the dialogue would refuse keeps the picture, says why in a note at the bottom of
// the window, and writes no range; the next view takes the note away.
TEST_F(ExploreLoop, ARefusedRangeKeepsThePictureAndShowsANote) {
  struct Case {
    const char* text;
    const char* range;
    Input refused;
    RangeProblem problem;
  };
  const Case cases[] = {
      // 400 pixels left: [2^30 - 0.5, 2^30].
      {"sin(", "1073741823 1073741823.5", at(Input::Kind::release, 50, 250), RangeProblem::endTooLarge},
      // In about the end: [3.5, 4], where sin is negative.
      {"sr(sin(", "3 4", wheel(450, 250, 1), RangeProblem::definedNowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Picture before;
    auto noteOnly = [&] {
      const Picture now = currentPicture();
      int outside = 0, inside = 0;
      for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
          (y >= 482 ? inside : outside) += now[y * 500 + x] != before[y * 500 + x];
      EXPECT_EQ(outside, 0) << "the picture is kept";
      EXPECT_GT(inside, 50) << "the note shows";
      EXPECT_EQ(lastTextAt(492), refusalNote(c.problem));
    };
    std::vector<Step> steps = {{kAway, [&] { before = currentPicture(); }}};
    if (c.refused.kind == Input::Kind::release) steps.push_back({at(Input::Kind::press, 450, 250)});
    steps.push_back({c.refused});
    steps.push_back({kAway});
    steps.push_back({key(Key::right), noteOnly});
    steps.push_back({kAway});
    steps.push_back({at(Input::Kind::closed, 0, 0), [&] {
                       int note = 0;
                       for (int y = 482; y < 500; ++y)
                         for (int x = 0; x < 500; ++x) note += offscreen::pixel(x, y) != 0xFFFFFF;
                       EXPECT_EQ(note, 0) << "the next view takes the note away";
                     }});
    errors.str("");
    run(c.text, c.range, steps);
    EXPECT_EQ(rangeLines().size(), 1u) << "only the view after the note";
    closeCanvas();
  }
}

}  // namespace
