#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "expression/expression.h"
#include "plotter/graphplotter.h"
#include "tests/support/bits.h"
#include "tests/support/clicks.h"
#include "tests/support/offscreen_test.h"
#include "tests/support/pictures.h"

namespace {

using offscreen::Event;
using offscreen::Kind;
using offscreen::Op;

bool definedAt(const char* text, double t, double& v) {
  if (!validate2(text, t)) return false;
  v = composite2(text, t);
  return std::isfinite(v);
}

// The two scans done the plain way: one point at a time through the text itself.
bool plainScan(const char* text, double a, double b, double& j, double& min, double& max) {
  const double h = 0.000001;
  double v = 0;
  for (j = a; j <= b; j += h) {
    if (definedAt(text, j, v)) break;
  }
  if (!(j <= b)) return false;
  max = min = v;
  for (double i = j; i <= b; i += h) {
    if (!definedAt(text, i, v)) continue;
    if (v > max) max = v;
    if (v < min) min = v;
  }
  return true;
}

TEST(PlotterScan, MatchesThePlainScanPointForPoint) {
  struct Case {
    const char* text;
    double a, b;
  };
  const Case cases[] = {
      {"sin(", 0, 0.05},
      {"sin(cos(", -0.03, 0.07},
      {"log(", -0.01, 0.01},        // first point just above 0
      {"sr(sin(", 3.1, 3.2},        // undefined from pi on
      {"^_1(", -0.02, 0.02},        // huge values near 0
      {"sin(log(", -0.03, 0.01},    // nested check passes below 0, value NaN
      {"tan(", 1.56, 1.58},         // a pole inside
      {"^2(-4*^1(+4", 1.95, 2.05},  // minimum inside
      {"5", 0, 0.01},               // flat
      {"log(", -0.05, -0.01},       // defined nowhere
      {"sin(", 0.1, 0.1},           // a single point
      {"sin(", 0.2, 0.1},           // end below the start
      {"sin(", -0.0, 0.01},         // the first point is -0, and so is the least value
      {"^_1(", -0.0, 0.01},         // 1/(-0) is -inf: not finite, skipped
      {"sin(", -5e-324, 0.01},      // a subnormal start
      {"^1(", -0.0, -0.0},          // the single point -0
      {"0*sin(", 3.1, 3.2},         // +0 up to pi, -0 after: the first zero is kept across
      {"0*sin(", 3.141, 3.2},       // pieces, and within the first piece
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" over ") + std::to_string(c.a) + ".." + std::to_string(c.b));
    double j0 = 0, min0 = 0, max0 = 0, j = -7, min = -7, max = -7;
    const bool want = plainScan(c.text, c.a, c.b, j0, min0, max0);
    const CompiledFunction f(c.text);
    ASSERT_EQ(scanRange(f, c.a, c.b, j, min, max), want);
    if (!want) {
      EXPECT_EQ(j, -7);
      continue;
    }
    // Bit for bit: -0 and +0 are different starts and different extremes. The scan of
    // every point gives the same, whether or not the scans by bounds took its place.
    EXPECT_EQ(bits(j), bits(j0));
    EXPECT_EQ(bits(min), bits(min0));
    EXPECT_EQ(bits(max), bits(max0));
    ASSERT_TRUE(scanEveryPoint(f, c.a, c.b, j, min, max));
    EXPECT_EQ(bits(j), bits(j0));
    EXPECT_EQ(bits(min), bits(min0));
    EXPECT_EQ(bits(max), bits(max0));
  }
}

// ---- the picture ----

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

Event shape(Op op, Kind kind, int id, double a = 0, double b = 0, double c = 0, double d = 0,
            std::string text = "", Color color = {}) {
  return Event{op, kind, id, a, b, c, d, std::move(text), color, false};
}

Event polyline(int id, std::vector<Point> points) {
  Event e = shape(Op::Create, Kind::Polyline, id);
  e.points = std::move(points);
  return e;
}

// The drawing calls of a plot of text over [j, b] with n samples, positions taken from the
// ideal sample k: column 50 + k / 2 at the point j + (b - j) k / 800. The curve is one
// polyline from each tick to the next (or to the end).
std::vector<Event> modelPlot(const char* text, double j, double b, double min, double max, int n) {
  const Color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  std::vector<Event> e;
  int id = 0;
  const double frame[4][4] = {{450, 450, 450, 50}, {50, 50, 450, 50}, {50, 50, 50, 450}, {50, 450, 450, 450}};
  for (const auto& l : frame) e.push_back(shape(Op::Create, Kind::Line, ++id, l[0], l[1], l[2], l[3]));
  for (int l = 1; l <= 4; ++l) e.push_back(shape(Op::SetColor, Kind::Line, l, 0, 0, 0, 0, "", red));
  auto line = [&](double x1, double y1, double x2, double y2, Color c) {
    e.push_back(shape(Op::Create, Kind::Line, ++id, x1, y1, x2, y2));
    e.push_back(shape(Op::SetColor, Kind::Line, id, 0, 0, 0, 0, "", c));
    e.push_back(shape(Op::Imprint, Kind::Line, id));
    return id;
  };
  auto label = [&](double x, double y, double v) {
    e.push_back(shape(Op::Create, Kind::Text, ++id, x, y, 0, 0, number(v)));
    e.push_back(shape(Op::Imprint, Kind::Text, id));
    return id;
  };
  std::vector<Point> piece;
  auto drawPiece = [&] {
    if (piece.size() >= 2) {
      e.push_back(polyline(++id, piece));
      e.push_back(shape(Op::SetColor, Kind::Polyline, id, 0, 0, 0, 0, "", blue));
      e.push_back(shape(Op::Imprint, Kind::Polyline, id));
      e.push_back(shape(Op::Destroy, Kind::Polyline, id));
    }
    piece.clear();
  };
  bool any = false;
  double x = 0, y = 0, x1 = 0, y1 = 0;
  for (int k = 0; k < n; ++k) {
    x = 50 + k / 2.0;
    const double t = j + (b - j) * k / 800;
    double v = 0;
    if (!definedAt(text, t, v)) continue;
    y = 450 - 400 * (v - min) / (max - min);
    if (any) {
      if (piece.empty()) piece.push_back({x1, y1});
      piece.push_back({x, y});
    }
    if (k % 200 == 0) {
      drawPiece();
      const int ids[4] = {label(x, 475, t), label(25, y, v), line(x, 450, x, y, green),
                          line(x, y, 50, y, green)};
      const Kind kinds[4] = {Kind::Text, Kind::Text, Kind::Line, Kind::Line};
      for (int q = 3; q >= 0; --q) e.push_back(shape(Op::Destroy, kinds[q], ids[q]));
    }
    x1 = x;
    y1 = y;
    any = true;
  }
  drawPiece();
  const int t1 = label(x, 475, b);
  int t2 = -1;
  if (any) t2 = label(25, y, composite2(text, b));
  if (any) e.push_back(shape(Op::Destroy, Kind::Text, t2));
  e.push_back(shape(Op::Destroy, Kind::Text, t1));
  for (int l = 4; l >= 1; --l) e.push_back(shape(Op::Destroy, Kind::Line, l));
  return e;
}

// Compares drawing calls; shape ids need only correspond one to one.
void expectSameCalls(const std::vector<Event>& got, const std::vector<Event>& want) {
  ASSERT_EQ(got.size(), want.size());
  std::map<int, int> ids;
  for (std::size_t n = 0; n < got.size(); ++n) {
    const Event& g = got[n];
    const Event& w = want[n];
    SCOPED_TRACE("call " + std::to_string(n));
    ASSERT_EQ(g.op, w.op);
    ASSERT_EQ(g.kind, w.kind);
    if (g.op == Op::Create) {
      ASSERT_FALSE(ids.count(g.shape));
      ids[g.shape] = w.shape;
      const double tolerance = 1e-6;
      EXPECT_NEAR(g.a, w.a, tolerance);
      EXPECT_NEAR(g.b, w.b, tolerance);
      if (g.kind == Kind::Line) {
        EXPECT_NEAR(g.c, w.c, tolerance);
        EXPECT_NEAR(g.d, w.d, tolerance);
      } else if (g.kind == Kind::Polyline) {
        ASSERT_EQ(g.points.size(), w.points.size());
        for (std::size_t p = 0; p < g.points.size(); ++p) {
          EXPECT_NEAR(g.points[p].x, w.points[p].x, tolerance) << "point " << p;
          EXPECT_NEAR(g.points[p].y, w.points[p].y, tolerance) << "point " << p;
        }
      } else {
        EXPECT_EQ(g.text, w.text);
      }
    } else {
      ASSERT_TRUE(ids.count(g.shape));
      EXPECT_EQ(ids[g.shape], w.shape);
    }
    if (g.op == Op::SetColor) {
      EXPECT_EQ(g.color, w.color);
    }
  }
}

// The segments of the curve drawn: those of every blue polyline, in order.
struct Segment {
  double x1, y1, x2, y2;
};
std::vector<Segment> curveSegments(const std::vector<Event>& e) {
  std::vector<Segment> out;
  for (std::size_t n = 0; n + 1 < e.size(); ++n) {
    if (e[n].op != Op::Create || e[n].kind != Kind::Polyline || e[n + 1].op != Op::SetColor ||
        e[n + 1].color != Color{0, 0, 255})
      continue;
    for (std::size_t p = 1; p < e[n].points.size(); ++p)
      out.push_back({e[n].points[p - 1].x, e[n].points[p - 1].y, e[n].points[p].x, e[n].points[p].y});
  }
  return out;
}

class PlotterPicture : public OffscreenTest {
 protected:
  void TearDown() override {
    OffscreenTest::TearDown();
    offscreen::enable(false);
  }

  // Runs the plotter on the input with two clicks; returns what it wrote.
  std::string run(const std::string& input, const PlotOptions& options = {}) {
    ClickQueue queue({{250, 250}, {250, 250}});
    queue.onWait = [&] {
      if (queue.waits == 1) {
        eventsAtFirstClick = offscreen::events().size();
        whiteAtFirstClick = true;
        for (int y = 0; y < 500; y += 7)
          for (int x = 0; x < 500; x += 7)
            whiteAtFirstClick = whiteAtFirstClick && offscreen::pixel(x, y) == 0xFFFFFF;
      } else if (queue.waits == 2) {
        finished = currentPicture();
        // PLOTTER_SHOTS=folder keeps the finished pictures for a person to look at.
        if (const char* folder = std::getenv("PLOTTER_SHOTS"))
          offscreen::savePng(std::string(folder) + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(++shots) + ".png");
      }
    };
    std::istringstream in(input);
    std::ostringstream out, err;
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    grapher(in, out, std::nullopt, options);
    clicks = queue.waits;
    std::cerr.rdbuf(oldErr);
    errors = err.str();
    return out.str();
  }

  // The plot of text over [a, b] must be exactly the model's drawing calls.
  void expectPlot(const char* text, double a, double b) {
    const std::string said = run(std::string(text) + " " + number(a) + " " + number(b) + "\n");
    EXPECT_EQ(said, "ENTER THE EQUATION: Enter the range: ");
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(eventsAtFirstClick, 0u);
    EXPECT_TRUE(whiteAtFirstClick);
    double j = 0, min = 0, max = 0;
    ASSERT_TRUE(scanRange(CompiledFunction(text), a, b, j, min, max));
    if (min == max) min -= 1, max += 1;
    // The loop's own test decides whether the last sample, at column 450, is reached.
    const int samples = std::fabs(endXLabel().a - 450) < 1e-6 ? 801 : 800;
    expectSameCalls(offscreen::events(), modelPlot(text, j, b, min, max, samples));
  }

  // The creation of the end x label: the last text made below the frame.
  static const Event& endXLabel() {
    const std::vector<Event>& e = offscreen::events();
    for (auto it = e.rbegin(); it != e.rend(); ++it)
      if (it->op == Op::Create && it->kind == Kind::Text && it->b == 475) return *it;
    static const Event none{};
    return none;
  }

  std::uint32_t at(int x, int y) const { return finished.at(x, y); }
  // Whether a pixel within d of (x, y) has the colour.
  bool near(int x, int y, std::uint32_t colour, int d = 2) const {
    for (int yy = y - d; yy <= y + d; ++yy)
      for (int xx = x - d; xx <= x + d; ++xx)
        if (at(xx, yy) == colour) return true;
    return false;
  }

  int clicks = 0;
  int shots = 0;
  std::string errors;  // what the plotter wrote on standard error
  std::size_t eventsAtFirstClick = 0;
  bool whiteAtFirstClick = false;
  Picture finished;
};

TEST_F(PlotterPicture, SmoothFunctionCallsAndPixels) {
  expectPlot("sin(", 0, 1);
  ASSERT_FALSE(HasFailure());
  // The first tick's x label is the start of the range, the end x label its end.
  EXPECT_EQ(offscreen::events()[8].text, "0");
  EXPECT_EQ(endXLabel().text, "1");

  const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  for (const auto& [x, y] : {std::pair{250, 50}, {450, 250}, {50, 250}, {250, 450}}) {
    EXPECT_TRUE(near(x, y, red, 1)) << x << "," << y;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        EXPECT_NE(offscreen::pixel(x + dx, y + dy), red) << "frame left at " << x << "," << y;
  }
  const double s = 400 / std::sin(1.0);
  EXPECT_TRUE(near(300, static_cast<int>(std::lround(450 - s * std::sin(0.625))), blue));
  const int row = static_cast<int>(std::lround(450 - s * std::sin(0.25)));
  EXPECT_TRUE(near(100, row, green, 1));  // across from the tick at column 150
  EXPECT_TRUE(near(150, 420, green, 1));  // up from the bottom edge
  // Labels: grey or black ink under each tick and left of the frame at the tick's row.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::uint32_t p = at(x, y), r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += r == g && g == b && r < 0xC0;
      }
    return n;
  };
  for (int x : {50, 150, 250, 350, 450}) EXPECT_GT(inked(x - 12, 466, x + 12, 484), 3) << x;
  EXPECT_GT(inked(0, row - 8, 48, row + 8), 10);
}

// A range a few scan steps wide, or narrower than one: the scans see too few of its points,
// and the extremes take in the sweep's values. The curve then runs from the bottom edge to
// the top and never leaves the frame.
TEST_F(PlotterPicture, NarrowRangesFillTheFrame) {
  struct Case {
    const char* text;
    const char* range;
    bool diagonal;  // sin x = x: the curve is the frame's diagonal
  };
  const Case cases[] = {
      {"sin(", "-1e-20 1e-20", true},
      {"sin(", "3.1415 3.14155", false},     // 50 steps of the scan, the value changes sign
      {"sin(", "1.5707 1.57071", false},     // a maximum inside, 10 steps
      {"^2(", "0.3 0.3000004", false},       // less than a step: one point scanned
      {"cos(", "-0.0001 0.0001", false},     // a maximum where the scan steps over it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.range);
    EXPECT_EQ(run(std::string(c.text) + " " + c.range + "\n"), "ENTER THE EQUATION: Enter the range: ");
    double top = 1e9, bottom = -1e9;
    const std::vector<Segment> segments = curveSegments(offscreen::events());
    EXPECT_FALSE(segments.empty());
    for (const Segment& e : segments) {
      top = std::min({top, e.y1, e.y2});
      bottom = std::max({bottom, e.y1, e.y2});
      if (c.diagonal) {
        EXPECT_NEAR(e.y1, 500 - e.x1, 1e-6);
        EXPECT_NEAR(e.y2, 500 - e.x2, 1e-6);
      }
    }
    EXPECT_NEAR(top, 50, 0.5);
    EXPECT_NEAR(bottom, 450, 0.5);
    closeCanvas();
  }
}

// With a y range of the user's choosing the curve is cut at the frame: no segment reaches
// past its top or bottom edge, a segment that crosses an edge ends on it, and a tick (or the
// end y label) whose point lies outside is left out; the ticks inside stay where they were.
TEST_F(PlotterPicture, AYRangeClipsTheCurveAtTheFrame) {
  struct Case {
    const char* text;
    const char* range;
    YRange y;
    int ticks;         // the ticks whose points lie inside the frame
    bool endLabel;     // the end y label is drawn
  };
  const Case cases[] = {
      {"sin(", "0 6", {-0.5, 0.5}, 3, true},      // ticks at 0, 3 and 6 inside, 1.5 and 4.5 out
      {"sin(", "0 1.5", {-1, 0.5}, 2, false},     // sin 1.5 above the frame
      {"tan(", "0 3", {-5, 5}, 4, true},          // the pole's segment cut at both edges
      {"sin(", "0 6", {2, 3}, 0, false},          // all of the curve below the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.range);
    ClickQueue queue({{250, 250}, {250, 250}});
    std::istringstream in(std::string(c.text) + " " + c.range);
    std::ostringstream out;
    grapher(in, out, c.y);
    const std::vector<Event>& e = offscreen::events();
    // Every tick has an x label and a y label; the end x label is always there.
    int xLabels = 0, yLabels = 0, onEdge = 0;
    for (std::size_t n = 0; n < e.size(); ++n) {
      if (e[n].op != Op::Create) continue;
      if (e[n].kind == Kind::Text) {
        xLabels += e[n].b == 475;
        yLabels += e[n].a == 25;
      }
    }
    for (const Segment& s : curveSegments(e))
      for (double y : {s.y1, s.y2}) {
        EXPECT_GE(y, 50);
        EXPECT_LE(y, 450);
        onEdge += y == 50 || y == 450;
      }
    EXPECT_EQ(xLabels, c.ticks + 1);
    EXPECT_EQ(yLabels, c.ticks + (c.endLabel ? 1 : 0));
    if (c.ticks > 0) {
      EXPECT_GT(onEdge, 0) << "the segments that cross an edge end on it";
    }
    closeCanvas();
  }
}

// The fit takes the bulk of the sweep's values: a function without poles keeps its own
// range, a pole's far values are left out, and a level function gets its value +- 1.
TEST_F(PlotterPicture, TheFitLeavesOutAPolesFarValues) {
  auto viewOf = [](const char* text, double a, double b) {
    PlotView v;
    EXPECT_EQ(makeView(CompiledFunction(text), a, b, v), RangeProblem::none);
    return v;
  };
  const PlotView sine = viewOf("sin(", 0, 6.28);
  const std::optional<YRange> sineFit = fitY(CompiledFunction("sin("), sine);
  ASSERT_TRUE(sineFit);
  EXPECT_NEAR(sineFit->low, -1, 1e-5);
  EXPECT_NEAR(sineFit->high, 1, 1e-5);
  EXPECT_EQ(crowdedLine(CompiledFunction("sin("), sine), "");

  for (const char* text : {"tan(", "^_1("}) {
    SCOPED_TRACE(text);
    const PlotView pole = text[0] == 't' ? viewOf(text, 0, 3) : viewOf(text, -1, 1);
    EXPECT_GT(pole.max - pole.min, 1e5) << "the values next to the pole set the scale";
    const std::optional<YRange> fit = fitY(CompiledFunction(text), pole);
    ASSERT_TRUE(fit);
    EXPECT_LT(fit->high - fit->low, 200);
    EXPECT_LT(fit->low, -1) << "both branches show";
    EXPECT_GT(fit->high, 1);
    const std::string line = crowdedLine(CompiledFunction(text), pole);
    char want[128];
    std::snprintf(want, sizeof want, "--y-range %.17g %.17g fits y to the rest\n", fit->low, fit->high);
    EXPECT_NE(line.find(want), std::string::npos) << line;
    EXPECT_EQ(crowdedLine(CompiledFunction(text), withYRange(pole, *fit)), "") << "the user's y range";
  }
  EXPECT_NE(crowdedLine(CompiledFunction("tan("), viewOf("tan(", 0, 3)).find("near x = 1.57"), std::string::npos);

  const std::optional<YRange> level = fitY(CompiledFunction("5"), viewOf("5", 0, 1));
  ASSERT_TRUE(level);
  EXPECT_EQ(level->low, 4);
  EXPECT_EQ(level->high, 6);
}

// The typed plot of a pole says on standard error that a few values set its scale.
TEST_F(PlotterPicture, APolesCrowdedPictureSaysSo) {
  run("tan( 0 3\n");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("plotpad: the values run off near x = 1.57"), std::string::npos) << errors;
  EXPECT_NE(errors.find("f in the window or --y-range "), std::string::npos) << errors;
}

TEST_F(PlotterPicture, DrawingCallsFollowTheSamples) {
  struct Case {
    const char* text;
    double a, b;
  };
  const Case cases[] = {
      {"log(", -1, 1},          // the plot begins at the first point above 0
      {"sr(sin(", 0, 7},        // undefined from pi to 2 pi: bridged, ticks at 3.5 and 5.25 missing
      {"^_1(", -1, 1},          // the sample at 0 is undefined
      {"5", 0, 1},              // flat: a level line across the middle, row 250
      {"tan(sin(", 2, 3},       // decreasing
      {"log(cos(", 0, 1.5708},  // the end lies outside the domain: its y label is NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expectPlot(c.text, c.a, c.b);
    closeCanvas();
  }
}

// Further curves in the classic style: the typed curve, its ticks and labels are drawn with
// exactly the calls of the plot alone; the other curves come after them, over its frame and
// scale, cut at the frame, with a legend naming each as typed.
TEST_F(PlotterPicture, MoreCurvesLeaveTheClassicPictureAsItWas) {
  PlotOptions options;
  options.also.push_back(Function::ofWords("^2("));
  options.derivative = true;
  EXPECT_EQ(run("sin( -3 3\n", options), "ENTER THE EQUATION: Enter the range: ");
  const std::vector<Event> all = offscreen::events();
  // The end y label is the last shape of the typed plot; the shapes made after it are the others'.
  std::size_t last = 0;
  for (std::size_t n = 0; n < all.size(); ++n)
    if (all[n].op == Op::Create && all[n].kind == Kind::Text && all[n].a == 25) last = n;
  std::set<int> others;
  std::vector<Event> typed;
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < all.size(); ++n) {
    if (n > last + 1 && all[n].op == Op::Create) others.insert(all[n].shape);
    if (!others.count(all[n].shape)) {
      typed.push_back(all[n]);
    } else if (all[n].op == Op::Create && all[n].kind == Kind::Text) {
      texts.push_back(all[n].text);
    } else if (all[n].op == Op::Create && all[n].kind == Kind::Polyline) {
      for (const Point& p : all[n].points) {
        EXPECT_GE(p.y, 50);
        EXPECT_LE(p.y, 450);
      }
    }
  }
  double j = 0, min = 0, max = 0;
  ASSERT_TRUE(scanRange(CompiledFunction("sin("), -3, 3, j, min, max));
  const int samples = std::fabs(endXLabel().a - 450) < 1e-6 ? 801 : 800;
  expectSameCalls(typed, modelPlot("sin(", j, 3, min, max, samples));
  EXPECT_EQ(texts, (std::vector<std::string>{"sin(", "d/dx sin(", "^2("}));
}

// A text with characters outside the language is drawn as the language reads it ("x^2" is its
// last digit, 2), or refused as before; the note goes to standard error alone.
TEST_F(PlotterPicture, TextsOutsideTheLanguageAsReadWithANote) {
  const std::string note = ": note: characters outside the function language: ";
  expectPlot("x^2", 0, 1);
  EXPECT_NE(errors.find(note + "\"x\" \"^\". "), std::string::npos) << errors;
  closeCanvas();
  EXPECT_EQ(run("sin(x) 0 1"),
            "ENTER THE EQUATION: Enter the range: Nothing to plot: the function is defined nowhere in the "
            "range.\n");
  EXPECT_NE(errors.find(note + "\"x\" \")\". "), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// The scan's first defined point is where the plot and its first tick label begin.
TEST_F(PlotterPicture, PlotFromMinusZeroStartsAtMinusZero) {
  run("sin( -0 1\n");
  ASSERT_EQ(clicks, 2);
  EXPECT_EQ(offscreen::events()[8].text, "-0");
}

TEST_F(PlotterPicture, NothingToPlotOpensNoWindow) {
  struct Case {
    const char* input;
    const char* said;
  };
  const std::string prompts = "ENTER THE EQUATION: Enter the range: ";
  const Case cases[] = {
      {"sin( 1 0", "Nothing to plot: the end of the range lies below its start.\n"},
      {"log( -2 -1", "Nothing to plot: the function is defined nowhere in the range.\n"},
      {"sin(log( -1 -0.5", "Nothing to plot: the function is defined nowhere in the range.\n"},
      {"sin( 2 2", "Nothing to plot: the range is empty, its end equals its start.\n"},
      {"sr( -0.000001 0", "Nothing to plot: the function is defined only at the end of the range.\n"},
      {"sin( 1 1.0000000000000002", "Nothing to plot: the range is too narrow to draw.\n"},
      {"sin( x 1", "Bad input.Expected a number for the start of the range.\n"},
      {"sin( 0", "Bad input.Expected a number for the end of the range.\n"},
      {"sin( 0 1073741824",
       "Bad input.The end of the range is too large: each limit must be smaller than 2^30 in size.\n"},
      {"sin( -1e300 0",
       "Bad input.The start of the range is too large: each limit must be smaller than 2^30 in size.\n"},
      {"sin( 1e15 1.0000000001e15",
       "Bad input.The start of the range is too large: each limit must be smaller than 2^30 in size.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run(c.input), prompts + c.said);
    EXPECT_FALSE(offscreen::windowOpen());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(errors, "");
  }
  const std::string longText(100, '1');
  EXPECT_EQ(run(longText + " 0 1"),
            "ENTER THE EQUATION: Bad input.The function has more than 99 characters.\n");
  EXPECT_FALSE(offscreen::windowOpen());
}

}  // namespace
