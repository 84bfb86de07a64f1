// The picture of a plot from data: round ticks whose labels never overlap, the breaks of a
// curve at poles, holes and corners, the legend's corner, the clear style's picture and the
// pictures of the tools' answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "graph/answers.h"
#include "graph/curves.h"
#include "graph/plot.h"
#include "tests/support/dialogue_results.h"
#include "tests/support/offscreen_test.h"

namespace {

using namespace graph;

class Graph : public OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    initCanvas("test", 500, 500);
  }
};

std::vector<std::string> labels(const std::vector<Tick>& ticks) {
  std::vector<std::string> out;
  for (const Tick& t : ticks) out.push_back(t.label);
  return out;
}

TEST_F(Graph, TicksAtRoundNumbers) {
  struct Case {
    double lo, hi;
    bool across;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 6.28, true, {"0", "1", "2", "3", "4", "5", "6"}},
      {-1.05, 1.05, false, {"-1", "-0.8", "-0.6", "-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {-3, 3, true, {"-3", "-2", "-1", "0", "1", "2", "3"}},
      {0, 1e6, true, {"0", "2e5", "4e5", "6e5", "8e5", "1e6"}},
      {2.5e-7, 3.5e-7, false, {"2.5e-7", "2.6e-7", "2.7e-7", "2.8e-7", "2.9e-7", "3e-7", "3.1e-7", "3.2e-7",
                               "3.3e-7", "3.4e-7", "3.5e-7"}},
      {-36.0267, 36.0267, false, {"-30", "-20", "-10", "0", "10", "20", "30"}},
      {1, 1, true, {}},  // no span
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    const std::vector<Tick> ticks = roundTicks(c.lo, c.hi, 400, c.across);
    EXPECT_EQ(labels(ticks), c.want);
    for (const Tick& t : ticks) {
      EXPECT_GE(t.value, c.lo);
      EXPECT_LE(t.value, c.hi);
    }
  }
}

// Over ranges of every size and place, the labels across are apart by their widths and a
// gap, each is a round number (1, 2 or 5 times a power of ten, times a whole number), and
// none reads "-0".
TEST_F(Graph, TickLabelsNeverOverlap) {
  for (double lo : {-1e9, -12345.678, -1.0, -1e-9, 0.0, 0.3, 99999.5, 1e12})
    for (double width : {1e-10, 3e-7, 0.013, 1.0, 7.3, 640.0, 1e5, 3.3e8}) {
      const double hi = lo + width;
      const std::vector<Tick> ticks = roundTicks(lo, hi, 400, true);
      SCOPED_TRACE(std::to_string(lo) + " + " + std::to_string(width));
      for (std::size_t k = 1; k < ticks.size(); ++k) {
        const double room = (ticks[k].value - ticks[k - 1].value) / (hi - lo) * 400;
        EXPECT_GE(room, (textWidth(ticks[k].label) + textWidth(ticks[k - 1].label)) / 2.0 + 12);
      }
      for (const Tick& t : ticks) EXPECT_NE(t.label, "-0");
      EXPECT_LE(ticks.size(), 11u);
    }
}

TEST(GraphLabels, RoundLabels) {
  struct Case {
    double value, step;
    const char* want;
    double largest = 0;  // the axis's largest magnitude; 0 for the value's own
  };
  const Case cases[] = {
      {0.5, 0.1, "0.5"},       {-0.0, 1, "0"},          {1.0, 0.5, "1"},         {-2.4, 0.2, "-2.4"},
      {1500000, 5e5, "1.5e6"}, {2.5e-7, 5e-8, "2.5e-7"}, {-3e-5, 1e-5, "-3e-5"},  {123400, 100, "123400"},
      {200000, 2e5, "2e5", 1e6},  // on an axis that reaches a million
      // Powers of ten once the axis reaches a million or the step is below 1e-4, not before.
      {500000, 1e5, "500000", 999999}, {500000, 1e5, "5e5", 1e6},
      {0.0003, 1e-4, "0.0003"},        {0.0003, 5e-5, "3e-4"},
      {1.25e6, 5e4, "1.25e6"},         {0.00035, 5e-5, "3.5e-4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundLabel(c.value, c.step, c.largest != 0 ? c.largest : std::fabs(c.value)), c.want)
        << c.value << " " << c.step;
}

// A curve is broken between two samples where a pole or a hole of the domain lies, and only
// there; the derivative also at a corner.
TEST_F(Graph, CurvesBreakAtPolesHolesAndCorners) {
  struct Case {
    const char* text;
    Syntax syntax;
    double lo, hi;
    std::vector<double> at;  // where the breaks lie
    std::vector<double> derivativeAt;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"tan(", Syntax::words, -3, 3, {-pi / 2, pi / 2}, {-pi / 2, pi / 2}},
      {"^_1(", Syntax::words, -2, 2.01, {0}, {0}},
      {"sin(", Syntax::words, -3, 3, {}, {}},
      {"mod(sin(", Syntax::words, -4, 4.01, {}, {-pi, 0, pi}},
      {"1/(x-1)", Syntax::standard, -2, 2.01, {1}, {1}},
      {"x^1.5 + 1", Syntax::standard, 0, 3, {}, {}},  // no enclosure: broken only by a leap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const Function f = *Function::read(c.text, c.syntax, error);
    const std::vector<Sample> samples = sweepSamples(c.lo, c.hi);
    Curve curve = curveOf(f.compiled(), samples);
    curve.broken = breaksOf(f.compiled(), samples, curve, -10, 10);
    const Curve d = derivativeOf(f, samples, curve);
    auto breaks = [&](const Curve& k) {
      std::vector<double> where;
      for (std::size_t n = 1; n < samples.size(); ++n)
        if (k.broken[n] && k.defined[n - 1] && k.defined[n]) where.push_back(samples[n].t);
      return where;
    };
    auto near = [&](const std::vector<double>& got, const std::vector<double>& want) {
      const double step = (c.hi - c.lo) / 800;
      if (got.size() != want.size()) return false;
      for (std::size_t n = 0; n < got.size(); ++n)
        if (!(std::fabs(got[n] - want[n]) <= step)) return false;
      return true;
    };
    EXPECT_TRUE(near(breaks(curve), c.at)) << ::testing::PrintToString(breaks(curve));
    EXPECT_TRUE(near(breaks(d), c.derivativeAt)) << ::testing::PrintToString(breaks(d));
  }
}

// The clear picture of two curves: the grid and the axes in grays, each curve in its colour,
// the legend in the corner the curves cross least, and the fitted range named above the frame.
TEST_F(Graph, TheClearStyleDrawsGraysCurvesAndALegend) {
  Plot plot;
  plot.style = Style::clear;
  plot.j = -2;
  plot.b = 2;
  plot.min = -1.2;
  plot.max = 4.2;
  plot.fitted = true;
  plot.samples = sweepSamples(plot.j, plot.b);
  Curve square, line;
  for (const Sample& s : plot.samples) {
    square.values.push_back(s.t * s.t);  // high at both sides: the legend goes to the bottom
    square.defined.push_back(1);
    line.values.push_back(s.t / 2);
    line.defined.push_back(1);
  }
  square.label = "^2(";
  line.label = "half";
  line.colour = kPalette[1];
  line.dashed = true;
  plot.curves = {square, line};
  Picture picture;
  picture.draw(plot);
  auto colourOf = [](Color c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b); };
  EXPECT_EQ(offscreen::pixel(250, 100), colourOf(kAxisGray)) << "the axis x = 0";
  EXPECT_EQ(offscreen::pixel(100, static_cast<int>(std::round(Frame(plot).row(0)))), colourOf(kAxisGray)) << "y = 0";
  EXPECT_EQ(offscreen::pixel(100, 120), colourOf(kGridGray)) << "the grid at x = -1.5";
  bool boxBelow = false, texts = false, fitted = false;
  for (const offscreen::Event& e : offscreen::events()) {
    if (e.op != offscreen::Op::Create || e.kind != offscreen::Kind::Text) continue;
    if (e.text == "half") {
      texts = true;
      boxBelow = e.b > 350;
    }
    fitted = fitted || e.text == "y fitted: -1.2 to 4.2";
  }
  EXPECT_TRUE(texts);
  EXPECT_TRUE(boxBelow) << "the legend stands where the curves are not";
  EXPECT_TRUE(fitted);
  const std::optional<Box> legend = legendBox(plot);
  ASSERT_TRUE(legend);
  EXPECT_GT(legend->y0, 250);
}

// Each tool's answer drawn: what it marks, and where.
TEST(AnswerPictures, EachAnswerItsMarks) {
  std::optional<Plot> p = answerPlot(answeredDerivative("^2(", 1, true, 2, 2.00001, 1.99999));
  ASSERT_TRUE(p);
  EXPECT_LE(p->j, 1);
  EXPECT_GE(p->b, 1);
  ASSERT_EQ(p->marks.size(), 2u);
  EXPECT_EQ(p->marks[0].kind, Mark::Kind::line);
  EXPECT_EQ(p->marks[0].label, "tangent, slope 2");
  EXPECT_EQ((p->marks[0].at[1].y - p->marks[0].at[0].y) / (p->marks[0].at[1].x - p->marks[0].at[0].x), 2);
  EXPECT_EQ(p->marks[1].label, "(1, 1)");

  p = answerPlot(answeredDerivative("mod(", 0, false, 0, 1, -1));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->marks[0].label, "right-hand slope 1");
  EXPECT_EQ(p->marks[1].label, "left-hand slope -1");
  EXPECT_TRUE(p->marks[0].ray && p->marks[1].ray);
  EXPECT_GT(p->marks[0].at[1].x, 0);
  EXPECT_LT(p->marks[1].at[1].x, 0);
  EXPECT_NE(p->caption.find("not differentiable"), std::string::npos);

  IntegratorResult i = answeredIntegral("sin(", 0, 0, 6.28, 0);
  auto shades = [](const Plot& plot) {
    std::vector<std::uint32_t> colours;
    for (const Mark& m : plot.marks)
      if (m.kind == Mark::Kind::shade) colours.push_back(std::uint32_t(m.colour.r) << 16 | std::uint32_t(m.colour.b));
    return colours;
  };
  p = answerPlot(i);
  ASSERT_TRUE(p);
  std::vector<std::uint32_t> definite = shades(*p);
  ASSERT_EQ(definite.size(), 2u) << "above the axis, then below";
  EXPECT_NE(definite[0], definite[1]);
  for (const Mark& m : p->marks)
    for (const Point& q : m.at) {
      EXPECT_GE(q.x, -1e-9);
      EXPECT_LE(q.x, 6.28 + 1e-9);
    }
  i.choice = 1;
  p = answerPlot(i);
  ASSERT_TRUE(p);
  std::vector<std::uint32_t> area = shades(*p);
  ASSERT_EQ(area.size(), 2u);
  EXPECT_EQ(area[0], area[1]) << "the area is one shade";

  p = answerPlot(answeredCubic(1, 0, -7, 6, CubicResult::three, {-3, 1, 2}));
  ASSERT_TRUE(p);
  std::vector<std::string> rootLabels;
  for (const Mark& m : p->marks) {
    EXPECT_GE(m.at[0].x, p->j);
    EXPECT_LE(m.at[0].x, p->b);
    EXPECT_GE(m.at[0].y, p->min);
    EXPECT_LE(m.at[0].y, p->max);
    if (!m.label.empty()) rootLabels.push_back(m.label);
  }
  EXPECT_EQ(rootLabels, (std::vector<std::string>{"x = -3", "x = 1", "x = 2"}));
  EXPECT_EQ(p->marks.size(), 5u) << "the two turning points and the three roots";
  EXPECT_EQ(p->caption, "x^3 - 7x + 6 = 0: three real roots: -3, 1, 2");

  p = answerPlot(answeredQuadratic(1, 2, 5, QuadraticResult::complex, -1, 2));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->caption, "x^2 + 2x + 5 = 0: no real roots: -1 + 2 i and -1 - 2 i");
  EXPECT_LE(p->min, 0) << "the axis is in view";

  // Ranges at the edges of the doubles: a range too narrow for its size is widened until the
  // sweep's columns differ (it would never end otherwise); one that would not be finite is
  // not drawn.
  p = answerPlot(answeredIntegral("sin(", 0, 1e9, 1e9 + 1e-7, 0));
  ASSERT_TRUE(p);
  EXPECT_GE(p->samples.size(), 800u);
  EXPECT_LE(p->j, 1e9);
  EXPECT_GE(p->b, 1e9 + 1e-7);
  EXPECT_FALSE(answerPlot(answeredDerivative("^1(", 1.7e308, true, 1, 1, 1)));
  p = answerPlot(answeredQuadratic(1e-300, 1, 0, QuadraticResult::different, 0, -1e300));
  ASSERT_TRUE(p);
  EXPECT_GE(p->samples.size(), 800u);

  for (const ToolResult& unanswered : {ToolResult{DifferentiatorResult{}}, ToolResult{IntegratorResult{}},
                                       ToolResult{QuadraticResult{}}, ToolResult{CubicResult{}}})
    EXPECT_FALSE(answerPlot(unanswered));
}

// No text of a picture lies over another: tick labels, the caption, the legend's entries and
// the labels of marks, in the pictures of answers whose marks crowd (roots close together, a
// label near the legend's corner).
TEST_F(Graph, NoTextOverlapsAnother) {
  const ToolResult results[] = {
      answeredDerivative("sin(", 1, true, 0.540302, 0, 0),
      answeredDerivative("mod(", 0, false, 0, 1, -1),
      answeredIntegral("^3(", 1, -1, 2, 4.25),
      answeredQuadratic(1, -3, 2, QuadraticResult::different, 2, 1),
      answeredQuadratic(1, -0.02, 0.0001, QuadraticResult::equal, 0.01, 0.01),
      answeredCubic(1, 0, -7, 6, CubicResult::three, {-3, 1, 2}),
      answeredCubic(1, -0.3, 0.02, 0, CubicResult::three, {0, 0.1, 0.2}),
  };
  for (const ToolResult& result : results) {
    const std::optional<Plot> plot = answerPlot(result);
    ASSERT_TRUE(plot);
    SCOPED_TRACE(plot->caption);
    offscreen::clearEvents();
    {
      Picture picture;
      picture.draw(*plot);
    }
    std::vector<std::pair<Box, std::string>> boxes;
    for (const offscreen::Event& e : offscreen::events()) {
      if (e.op != offscreen::Op::Create || e.kind != offscreen::Kind::Text) continue;
      const double w = textWidth(e.text);
      boxes.push_back({{e.a - w / 2, e.b - 8, e.a + w / 2, e.b + 4}, e.text});
    }
    for (std::size_t m = 0; m < boxes.size(); ++m)
      for (std::size_t n = m + 1; n < boxes.size(); ++n)
        EXPECT_FALSE(boxes[m].first.meets(boxes[n].first)) << boxes[m].second << " and " << boxes[n].second;
  }
}

}  // namespace
