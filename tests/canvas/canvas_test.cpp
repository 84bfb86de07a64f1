// The canvas off screen: geometry and look of the shapes, painting order, imprints,
// text, colours, scripted clicks, update counts and the error before initCanvas.
#include "canvas/canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/offscreen.h"
#include "tests/support/pictures.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreen::enable(true);
    offscreen::setClickScript(nullptr);
    initCanvas("test", 500, 500);
  }
  void TearDown() override { closeCanvas(); }

  // Columns (or rows) along a scan line that are not white.
  static std::pair<int, int> inkRange(bool horizontal, int fixed, int from, int to) {
    int lo = -1, hi = -1;
    for (int i = from; i <= to; ++i) {
      std::uint32_t p = horizontal ? offscreen::pixel(i, fixed) : offscreen::pixel(fixed, i);
      if (p != kWhite) {
        if (lo < 0) lo = i;
        hi = i;
      }
    }
    return {lo, hi};
  }
};

TEST_F(CanvasTest, StartsWhiteAndOpen) {
  EXPECT_TRUE(offscreen::windowOpen());
  EXPECT_EQ(offscreen::pixel(0, 0), kWhite);
  EXPECT_EQ(offscreen::pixel(499, 499), kWhite);
  EXPECT_EQ(offscreen::updateCount(), 0);
  closeCanvas();
  EXPECT_FALSE(offscreen::windowOpen());
}

TEST_F(CanvasTest, FilledRectangleCoversExactlyItsPixels) {
  Rectangle r(160, 150, 10, 10);
  r.setColor(COLOR("yellow"));
  r.setFill();
  EXPECT_EQ(offscreen::pixel(160, 150), 0xFFFF00u);
  EXPECT_EQ(inkRange(true, 150, 140, 180), std::make_pair(155, 164));
  EXPECT_EQ(inkRange(false, 160, 130, 170), std::make_pair(145, 154));
  // Half-pixel edges go to the nearest pixel: 137.5 .. 142.5 covers 138 .. 142.
  Rectangle small(140, 50, 5, 5);
  small.setFill();
  EXPECT_EQ(inkRange(true, 50, 130, 150), std::make_pair(138, 142));
}

TEST_F(CanvasTest, UnfilledRectangleIsItsOutline) {
  Rectangle r(100, 100, 20, 10);
  EXPECT_EQ(offscreen::pixel(100, 100), kWhite);
  EXPECT_EQ(offscreen::pixel(90, 100), kBlack);
  EXPECT_EQ(offscreen::pixel(109, 100), kBlack);
  EXPECT_EQ(offscreen::pixel(100, 95), kBlack);
  EXPECT_EQ(offscreen::pixel(100, 104), kBlack);
  EXPECT_EQ(inkRange(true, 97, 80, 120), std::make_pair(90, 109));
}

TEST_F(CanvasTest, LineIsTwoPixelsWideAndCrisp) {
  Line vertical(300, 100, 300, 200);
  vertical.setColor(COLOR("blue"));
  EXPECT_EQ(offscreen::pixel(300, 150), kBlue);
  EXPECT_EQ(inkRange(true, 150, 290, 310), std::make_pair(299, 300));
  Line diagonal(100, 300, 200, 400);
  diagonal.setColor(COLOR("red"));
  EXPECT_EQ(offscreen::pixel(150, 350), kRed);
  // Fractional ends go to the nearest pixel.
  Line horizontal(10.4, 450.6, 40.4, 450.6);
  EXPECT_EQ(inkRange(false, 25, 440, 460), std::make_pair(450, 451));
}

TEST_F(CanvasTest, LaterShapesPaintOverEarlierOnes) {
  Rectangle under(250, 250, 100, 100);
  under.setColor(COLOR("red"));
  under.setFill();
  Rectangle over(250, 250, 20, 20);
  over.setColor(COLOR("blue"));
  over.setFill();
  under.setColor(COLOR("green"));  // changing the lower one keeps it below
  EXPECT_EQ(offscreen::pixel(250, 250), kBlue);
  EXPECT_EQ(offscreen::pixel(210, 250), 0x00FF00u);
}

TEST_F(CanvasTest, DestroyRemovesAndImprintStays) {
  {
    Rectangle gone(100, 100, 10, 10);
    gone.setFill();
    Line kept(300, 50, 300, 150);
    kept.setColor(COLOR("blue"));
    kept.imprint();
    EXPECT_EQ(offscreen::pixel(100, 100), kBlack);
  }
  EXPECT_EQ(offscreen::pixel(100, 100), kWhite);
  EXPECT_EQ(offscreen::pixel(300, 100), kBlue);
  // A live shape is drawn over every imprint, even one made later.
  Rectangle top(300, 100, 10, 10);
  top.setFill();
  {
    Line later(250, 100, 350, 100);
    later.setColor(COLOR("red"));
    later.imprint();
  }
  EXPECT_EQ(offscreen::pixel(300, 100), kBlack);
  EXPECT_EQ(offscreen::pixel(260, 100), kRed);
}

TEST_F(CanvasTest, TextSitsOnAWhiteBoxCentredOnItsPoint) {
  Rectangle back(250, 250, 500, 500);
  back.setColor(COLOR("red"));
  back.setFill();
  Text t(250, 100, "Graph Plotter");
  // The box: its top row 8 pixels above the point, centred across x = 250.
  int left = -1, right = -1;
  for (int x = 150; x <= 350; ++x)
    if (offscreen::pixel(x, 92) != kRed) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GT(left, 150);
  EXPECT_LE(std::abs((left + right) - 500), 2) << left << ".." << right;
  EXPECT_EQ(offscreen::pixel(left, 92), kWhite);
  EXPECT_EQ(offscreen::pixel(left, 91), kRed);
  int dark = 0;
  for (int y = 92; y < 104; ++y)
    for (int x = left; x <= right; ++x) dark += (offscreen::pixel(x, y) & 0xC0C0C0) == 0;  // near black
  EXPECT_GT(dark, 10);
}

// A text box that would reach the window's outermost pixels is moved in just far enough
// to keep clear of them; a box that already does stays where centring puts it.
TEST_F(CanvasTest, TextNearAnEdgeMovesInJustEnough) {
  Rectangle back(250, 250, 500, 500);
  back.setColor(COLOR("red"));
  back.setFill();
  // The box's columns and rows: what is not the red background.
  auto box = [](int& left, int& right, int& top, int& bottom) {
    left = right = top = bottom = -1;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x)
        if (offscreen::pixel(x, y) != kRed) {
          if (left < 0 || x < left) left = x;
          right = std::max(right, x);
          if (top < 0) top = y;
          bottom = y;
        }
  };
  const char* label = "-0.00840725";
  int left, right, top, bottom;
  {
    Text centred(250, 250, label);
    box(left, right, top, bottom);
  }
  const int w = right - left + 1, h = bottom - top + 1;
  ASSERT_GT(w, 50);
  ASSERT_EQ(h, 12);
  struct Case {
    double cx, cy;
    int left, top;  // where the box must be
  } cases[] = {
      {25, 250, 1, 242},                           // would start left of the window
      {w / 2.0 + 0.4, 250, 1, 242},                // would start on the edge pixel
      {w / 2.0 + 2, 250, 2, 242},                  // clear of the edge: stays
      {475, 250, 499 - w, 242},                    // would end past the right edge
      {499 - w + w / 2.0 - 1, 250, 498 - w, 242},  // clear of the right edge: stays
      {250, 3, 250 - w / 2, 1},                    // would start above the window
      {250, 497, 250 - w / 2, 499 - h},            // would end below it
      {-1000, 1000, 1, 499 - h},                   // far outside: into the nearest corner
  };
  for (const Case& c : cases) {
    {
      Text t(c.cx, c.cy, label);
      box(left, right, top, bottom);
    }
    EXPECT_EQ(left, c.left) << c.cx << ", " << c.cy;
    EXPECT_EQ(right - left + 1, w) << c.cx << ", " << c.cy;
    EXPECT_EQ(top, c.top) << c.cx << ", " << c.cy;
    EXPECT_EQ(bottom - top + 1, h) << c.cx << ", " << c.cy;
  }
}

TEST_F(CanvasTest, ScriptStyleUsesATallerCell) {
  Rectangle back(250, 250, 500, 500);
  back.setColor(COLOR("blue"));
  back.setFill();
  settextstyle(5, 0, 2);
  Text t(250, 200, "Integrator");
  t.setColor(COLOR("red"));
  EXPECT_EQ(offscreen::pixel(250, 192), kWhite);
  EXPECT_EQ(offscreen::pixel(250, 191), kBlue);
  int rows = 0;
  while (offscreen::pixel(250, 192 + rows) != kBlue && rows < 40) ++rows;
  EXPECT_EQ(rows, 21);
}

TEST_F(CanvasTest, NumbersAreWrittenAsAStreamWritesThem) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.8414709848, "0.841471"},
      {1e6, "1e+06"},
      {123456, "123456"},
      {-2.5, "-2.5"},
      {0, "0"},
      {1.0 / 3, "0.333333"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
      {1e-5, "1e-05"},
  };
  for (const Case& c : cases) {
    offscreen::clearEvents();
    Text t(100, 100, c.value);
    ASSERT_FALSE(offscreen::events().empty());
    EXPECT_EQ(offscreen::events().front().text, c.text) << c.value;
  }
}

TEST_F(CanvasTest, ColourNames) {
  struct Case {
    const char* name;
    Color color;
  } cases[] = {{"red", {255, 0, 0}},        {"green", {0, 255, 0}}, {"blue", {0, 0, 255}},
               {"yellow", {255, 255, 0}},   {"black", {0, 0, 0}},   {"Red", {255, 255, 255}},
               {"orange", {255, 255, 255}}, {"", {255, 255, 255}}};
  for (const Case& c : cases) EXPECT_EQ(COLOR(c.name), c.color) << c.name;
  EXPECT_EQ(COLOR(218, 165, 32), (Color{218, 165, 32}));
}

TEST_F(CanvasTest, ClickScriptSeesThePictureAndResultIsPacked) {
  Rectangle r(40, 40, 10, 10);
  r.setColor(COLOR("red"));
  r.setFill();
  int calls = 0;
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    if (calls++ > 0) return std::nullopt;
    EXPECT_EQ(offscreen::pixel(40, 40), kRed);
    return std::make_pair(470, 400);
  });
  EXPECT_EQ(getClick(), 470 * 65536 + 400);
  EXPECT_THROW(getClick(), offscreen::ScriptEnded);
  offscreen::setClickScript(nullptr);
  EXPECT_THROW(getClick(), offscreen::ScriptEnded);
}

TEST_F(CanvasTest, EveryDrawingCallIsOneUpdateAndOneEvent) {
  using offscreen::Op;
  {
    Line l(1, 2, 3, 4);
    l.setColor(COLOR("blue"));
    l.setFill(true);
    l.imprint();
  }
  EXPECT_EQ(offscreen::updateCount(), 5);
  const auto& ev = offscreen::events();
  ASSERT_EQ(ev.size(), 5u);
  Op ops[] = {Op::Create, Op::SetColor, Op::SetFill, Op::Imprint, Op::Destroy};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ev[i].op, ops[i]) << i;
    EXPECT_EQ(ev[i].kind, offscreen::Kind::Line);
    EXPECT_EQ(ev[i].shape, ev[0].shape);
  }
  EXPECT_EQ(ev[0].a, 1);
  EXPECT_EQ(ev[0].d, 4);
  EXPECT_EQ(ev[1].color, (Color{0, 0, 255}));
  EXPECT_TRUE(ev[2].fill);
  // A new canvas starts counting afresh; shapes of the old one are forgotten.
  initCanvas("again", 200, 100);
  EXPECT_EQ(offscreen::updateCount(), 0);
  EXPECT_TRUE(offscreen::events().empty());
  EXPECT_EQ(offscreen::pixel(199, 99), kWhite);
  EXPECT_EQ(offscreen::pixel(200, 50), 0xFFFFFFFFu);
}

// The log is for tests: a program drawing with the mode off keeps no record of its calls.
TEST_F(CanvasTest, EventsAreRecordedOnlyOffScreen) {
  offscreen::enable(false);  // the canvas stays in memory; only the mode changes
  {
    Line l(1, 2, 3, 4);
    l.setColor(COLOR("blue"));
    l.imprint();
  }
  EXPECT_TRUE(offscreen::events().empty());
  EXPECT_EQ(offscreen::updateCount(), 4);
  EXPECT_EQ(offscreen::pixel(2, 3), kBlue);
  offscreen::enable(true);
  Line again(1, 2, 3, 4);
  EXPECT_EQ(offscreen::events().size(), 1u);
}

TEST_F(CanvasTest, ShapesOutlivingTheCanvasAreHarmless) {
  auto* r = new Rectangle(10, 10, 5, 5);
  closeCanvas();
  r->setColor(Color{1, 2, 3});
  delete r;
  EXPECT_TRUE(offscreen::events().back().op == offscreen::Op::Create);
}

TEST_F(CanvasTest, OddInputDrawsNothingWrong) {
  double inf = std::numeric_limits<double>::infinity();
  Line a(250, 250, 1e300, 250);
  Line b(0, 0, inf, std::nan(""));
  Line across(-1.7e308, 300, 1.7e308, 300);  // ends whose distance is no double
  Text t(25, std::nan(""), 1.5);
  Rectangle r(-1e200, 0, 1e300, 10);
  Text bytes(100, 400, "\xff\xfe not UTF-8");
  Rectangle after(100, 450, 10, 10);
  after.setFill();
  EXPECT_EQ(offscreen::pixel(400, 250), kBlack);  // the long line still reaches the edge
  EXPECT_EQ(offscreen::pixel(100, 450), kBlack);  // shapes after the odd text still show
  EXPECT_EQ(offscreen::pixel(0, 300), kBlack);
  EXPECT_EQ(offscreen::pixel(499, 300), kBlack);
  EXPECT_EQ(offscreen::updateCount(), 8);
}

// Without an input script, waitInput hands out the click script's clicks as a press and a
// release at the same point; a wake comes first, and the end of the script ends the wait.
TEST_F(CanvasTest, WaitInputTakesClicksAsPressAndRelease) {
  int asked = 0;
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    if (++asked > 1) return std::nullopt;
    return std::make_pair(30, 40);
  });
  wakeInput();
  EXPECT_EQ(waitInput().kind, Input::Kind::none);
  const Input press = waitInput(), release = waitInput();
  EXPECT_EQ(press.kind, Input::Kind::press);
  EXPECT_EQ(release.kind, Input::Kind::release);
  EXPECT_EQ(std::make_pair(press.x, press.y), std::make_pair(30, 40));
  EXPECT_EQ(std::make_pair(release.x, release.y), std::make_pair(30, 40));
  EXPECT_EQ(asked, 1);
  EXPECT_THROW(waitInput(), offscreen::ScriptEnded);
  offscreen::setClickScript(nullptr);
}

// clearPicture takes the imprints away and keeps the live shapes; a Text's box is as wide
// as textWidth says.
TEST_F(CanvasTest, ClearPictureKeepsLiveShapesAndTextWidthIsTheBox) {
  Line live(100, 10, 100, 90);
  {
    Line gone(200, 10, 200, 90);
    gone.imprint();
  }
  Rectangle box(300, 300, 40, 40);
  box.setFill();
  box.imprint();
  clearPicture();
  EXPECT_EQ(offscreen::pixel(100, 50), kBlack);
  EXPECT_EQ(offscreen::pixel(200, 50), kWhite);
  EXPECT_EQ(offscreen::pixel(300, 300), kBlack) << "a live shape, though imprinted";
  EXPECT_EQ(offscreen::events().back().op, offscreen::Op::Clear);
  const int width = textWidth("x = 1.5  f(x) = 0.997495");
  EXPECT_GT(width, 60);
  // On a red ground, the box covers the columns where the middle row of the text is not red.
  Rectangle ground(250, 200, 500, 60);
  ground.setColor(COLOR("red"));
  ground.setFill();
  Text t(400 - width / 2.0, 200, "x = 1.5  f(x) = 0.997495");
  int from = -1, to = -1;
  for (int x = 0; x < 500; ++x)
    if (offscreen::pixel(x, 197) != kRed) {
      if (from < 0) from = x;
      to = x;
    }
  EXPECT_EQ(to, 399);
  EXPECT_EQ(to - from + 1, width);
}

// A crisp, solid polyline is its segments painted as Lines, pixel for pixel: with far points,
// points that are not finite (which break it), doubled points and a single point.
TEST_F(CanvasTest, APolylineIsPaintedAsItsSegments) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<Point>> cases = {
      {{60, 400}, {61.5, 380.25}, {200, 100}, {440, 420.5}},
      {{50, 50}, {3e9, 250}, {450, 450}, {-1e12, -1e12}},
      {{100, 100}, {200, nan}, {300, 300}, {300, 300}, {inf, 0}, {400, 120}, {410, 125}},
      {{250, 250}},
  };
  for (const std::vector<Point>& points : cases) {
    SCOPED_TRACE(points.size());
    initCanvas("test", 500, 500);
    {
      Polyline p(points);
      p.setColor(COLOR("blue"));
      p.imprint();
    }
    const Picture polyline = currentPicture();
    initCanvas("test", 500, 500);
    for (std::size_t k = 1; k < points.size(); ++k) {
      Line l(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
      l.setColor(COLOR("blue"));
      l.imprint();
    }
    EXPECT_EQ(pictureDifference(currentPicture(), polyline), "");
  }
}

// Width, dash and smoothness: a 1-pixel line covers one row; dashes of 6 alternate ink and
// white along it, the pattern running on across the polyline's corner; smooth edges blend.
TEST_F(CanvasTest, LinesTakeAWidthADashAndSmoothEdges) {
  Line thin(100, 100, 200, 100);
  thin.setWidth(1);
  EXPECT_EQ(inkRange(false, 150, 90, 110), std::make_pair(100, 100));
  Line thinUp(300, 100.4, 300, 200);
  thinUp.setWidth(1);
  EXPECT_EQ(inkRange(true, 150, 290, 310), std::make_pair(300, 300));

  Polyline dashed({{100, 200}, {130, 200}, {190, 200}});
  dashed.setWidth(1);
  dashed.setDash(6);
  std::string row;
  for (int x = 100; x < 136; ++x) row += offscreen::pixel(x, 200) == kWhite ? '.' : '#';
  EXPECT_EQ(row, "######......######......######......");

  Polyline smooth({{100, 300}, {300, 340}});
  smooth.setSmooth();
  bool blended = false;
  for (int y = 300; y < 345; ++y) {
    const std::uint32_t p = offscreen::pixel(200, y);
    blended = blended || (p != kWhite && p != kBlack);
  }
  EXPECT_TRUE(blended) << "a smooth slanted line has pixels between black and white";
  const std::vector<offscreen::Event>& e = offscreen::events();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e.back().op, offscreen::Op::SetLine);
  EXPECT_TRUE(e.back().smooth);
  const auto created = std::find_if(e.begin(), e.end(), [](const offscreen::Event& ev) {
    return ev.op == offscreen::Op::Create && ev.kind == offscreen::Kind::Polyline;
  });
  ASSERT_NE(created, e.end());
  ASSERT_EQ(created->points.size(), 3u);
  EXPECT_EQ(created->points[1].x, 130);
}

// A filled polygon covers its inside in its colour and nothing outside; unfilled, its
// outline closes back to the first point; a point that is not finite draws nothing.
TEST_F(CanvasTest, APolygonIsFilledOrItsOutline) {
  Polygon filled({{100, 100}, {200, 100}, {200, 200}});
  filled.setColor(COLOR("yellow"));
  filled.setFill();
  EXPECT_EQ(offscreen::pixel(190, 120), 0xFFFF00u);
  EXPECT_EQ(offscreen::pixel(110, 190), kWhite);
  EXPECT_EQ(inkRange(true, 150, 90, 210), std::make_pair(150, 199));

  Polygon outline({{300, 300}, {400, 300}, {400, 400}});
  EXPECT_EQ(offscreen::pixel(350, 350), kBlack) << "the closing edge, back to the first point";
  EXPECT_EQ(offscreen::pixel(380, 330), kWhite) << "the inside of an outline";

  Polygon broken({{50, 300}, {std::numeric_limits<double>::quiet_NaN(), 350}, {90, 400}});
  broken.setFill();
  EXPECT_EQ(inkRange(true, 350, 40, 100), std::make_pair(-1, -1));
}

using CanvasDeathTest = CanvasTest;

TEST_F(CanvasDeathTest, DrawingBeforeInitCanvasEndsTheProgram) {
  closeCanvas();
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to standard output; let the check read it
        Rectangle r(1, 1, 1, 1);
      },
      ::testing::ExitedWithCode(1), "^You must first call initCanvas before using any graphics features.\n$");
}

}  // namespace
