// Texts stay inside the window: the plotter's y labels, centred on x = 25, are moved in
// when they are too wide, and every picture whose texts already fit is unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calculator/menu.h"
#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "plotter/graphplotter.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { offscreen::enable(true); }
  void TearDown() override {
    if (offscreen::windowOpen()) closeCanvas();
    offscreen::setClickScript(nullptr);
  }

  // FNV-1a over the red, green and blue bytes of every pixel, row by row.
  static std::uint64_t pictureHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) {
        std::uint32_t p = offscreen::pixel(x, y);
        for (int k = 0; k < 3; ++k) {
          h ^= (p >> (8 * k)) & 0xFF;
          h *= 1099511628211ull;
        }
      }
    return h;
  }

  // Plots text over [a, b] and runs check on the finished picture (at the second click).
  template <typename Check>
  void plot(const char* text, double a, double b, Check check) {
    CompiledFunction f(text);
    double j = 0, min = 0, max = 0;
    ASSERT_TRUE(scanRange(f, a, b, j, min, max));
    int clicks = 0;
    offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
      if (clicks == 1) check();
      if (clicks++ >= 2) return std::nullopt;
      return std::make_pair(250, 250);
    });
    drawPlot(f, j, b, min, max);
    EXPECT_EQ(clicks, 2);
  }

  // Shows a menu screen and runs check on it while it waits for its click. The sub-menus
  // keep the text style the main menu set before them: script, when asked for.
  template <typename Check>
  void screen(int (*fn)(), bool script, Check check) {
    initCanvas("CALCULATOR", 500, 500);
    if (script) settextstyle(5, 0, 2);
    offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
      check();
      return std::nullopt;
    });
    EXPECT_THROW(fn(), offscreen::ScriptEnded);
    closeCanvas();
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

// Pictures of main: any change here moves pixels of texts that already fitted. (The hashes
// hold for the fonts that scripts/install-deps installs.)
TEST_F(Pictures, PicturesWhoseTextsFitAreUnchanged) {
  struct Screen {
    const char* name;
    int (*fn)();
    bool script;
    std::uint64_t hash;
  } screens[] = {{"main menu", mainscreen, false, 0x550424de99e4cbc9ull},
                 {"integrator menu", integrator1, false, 0xbbe3bbcea737790full},
                 {"differentiator menu", differentiator, false, 0xe74a57c1ad0f1fdbull},
                 {"equation solver menu", eqnsolver, false, 0x602b470681ce6296ull},
                 {"integrator menu, script", integrator1, true, 0xe2156018fdbe5209ull},
                 {"differentiator menu, script", differentiator, true, 0x2cb257c5d682aa24ull},
                 {"equation solver menu, script", eqnsolver, true, 0x5c0b1489bc335ba4ull}};
  for (const Screen& s : screens) screen(s.fn, s.script, [&] { EXPECT_EQ(pictureHash(), s.hash) << s.name; });
  struct Plot {
    const char* text;
    double a, b;
    std::uint64_t hash;
  } plots[] = {{"^2(", 0, 2, 0xb400d95b34f563b2ull},
               {"^2(", -1, 1, 0xedaebaa7f013eff1ull},
               {"^3(", -2, 2, 0x500cd0c6941ada33ull}};
  for (const Plot& p : plots)
    plot(p.text, p.a, p.b,
         [&] { EXPECT_EQ(pictureHash(), p.hash) << p.text << " over " << p.a << ".." << p.b; });
}

}  // namespace
