// Texts stay inside the window: the plotter's y labels, centred on x = 25, are moved in
// when they are too wide. (That every picture whose texts already fit is unchanged, the
// golden pictures show.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "plotter/graphplotter.h"
#include "tests/support/clicks.h"
#include "tests/support/offscreen_test.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

class Pictures : public OffscreenTest {
 protected:
  // Plots text over [a, b] and runs check on the finished picture (at the second click).
  template <typename Check>
  void plot(const char* text, double a, double b, Check check) {
    CompiledFunction f(text);
    double j = 0, min = 0, max = 0;
    ASSERT_TRUE(scanRange(f, a, b, j, min, max));
    ClickQueue clicks({{250, 250}, {250, 250}});
    clicks.onWait = [&] {
      if (clicks.waits == 2) check();
    };
    drawPlot(f, j, b, min, max);
    EXPECT_EQ(clicks.waits, 2);
  }
};

// Labels such as "-0.999997" and "-0.00840725" are wider than 50 pixels: centred on x = 25
// they started left of the window and lost their minus sign.
TEST_F(Pictures, WideLabelsMoveInsideTheWindow) {
  struct Case {
    const char* text;
    double a, b;
  } cases[] = {{"sin(", 0, 6.28}, {"sin(", 3.14, 3.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " over " + std::to_string(c.a) + ".." + std::to_string(c.b));
    plot(c.text, c.a, c.b, [] {
      int edgeInk = 0, nearEdgeInk = 0;
      for (int y = 0; y < 500; ++y) {
        edgeInk += offscreen::pixel(0, y) != kWhite;
        edgeInk += offscreen::pixel(499, y) != kWhite;
        nearEdgeInk += offscreen::pixel(1, y) != kWhite || offscreen::pixel(2, y) != kWhite;
      }
      EXPECT_EQ(edgeInk, 0) << "the outermost columns hold only background";
      EXPECT_GT(nearEdgeInk, 0) << "a moved label starts right next to the edge, not further in";
    });
  }
}

}  // namespace
