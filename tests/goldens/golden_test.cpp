// Golden pictures: calcpad's menu screens as its main loop shows them, and plotpad's
// finished pictures, pixel for pixel against the PNGs in this folder. After an intended
// change, make update-goldens rewrites them (look at them before committing). The pictures
// hold for the fonts that scripts/install-deps installs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/menu.h"
#include "graph/answers.h"
#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "plotter/graphplotter.h"
#include "tests/support/clicks.h"
#include "tests/support/console.h"
#include "tests/support/dialogue_results.h"
#include "tests/support/menu_points.h"
#include "tests/support/offscreen_test.h"
#include "tests/support/pictures.h"

namespace {

using namespace menupoints;

class Goldens : public OffscreenTest {};

// The pictures hold for the fonts they were drawn with: another font fails here, by name.
TEST_F(Goldens, DrawnWithTheirFonts) { EXPECT_TRUE(fontsOfTheGoldens()); }

// Each screen as the main loop shows it: the sub-menus come after the main menu and keep
// the typeface it sets.
TEST_F(Goldens, MenuScreens) {
  const std::vector<std::string> screens = {"menu-main",       "menu-differentiator", "menu-main",
                                            "menu-integrator", "menu-main",           "menu-equation-solver",
                                            "menu-main"};
  ClickQueue clicks({kDifferentiation, kReturn, kIntegrator, kReturn, kEquationSolver, kReturn, kExit});
  clicks.onWait = [&] {
    ASSERT_LE(std::size_t(clicks.waits), screens.size());
    EXPECT_TRUE(matchesGolden(screens[std::size_t(clicks.waits) - 1])) << "at wait " << clicks.waits;
  };
  ConsoleCapture console;
  EXPECT_EQ(calculatorMain(), 0);
  EXPECT_EQ(std::size_t(clicks.waits), screens.size());
  EXPECT_EQ(console.output(), "");
}

// The plotter's finished picture of the answers, drawn with the options, is the golden
// picture of that name at the second click.
void expectGoldenPlot(const char* name, const char* answers, const PlotOptions& options = {}) {
  SCOPED_TRACE(answers);
  ClickQueue clicks({{250, 250}, {250, 250}});
  clicks.onWait = [&] {
    if (clicks.waits == 2) {
      EXPECT_TRUE(matchesGolden(name));
    }
  };
  std::istringstream in(answers);
  std::ostringstream out;
  grapher(in, out, std::nullopt, options);
  EXPECT_EQ(out.str(), "ENTER THE EQUATION: Enter the range: ");
  EXPECT_EQ(clicks.waits, 2);
  if (offscreen::windowOpen()) closeCanvas();
}

// The finished picture, as the window shows it at the second click.
TEST_F(Goldens, PlotterPictures) {
  struct Case {
    const char* name;
    const char* answers;
  };
  const Case cases[] = {
      {"plot-sine", "sin( 0 6.28"},  // y labels wider than the margin, moved in
      {"plot-log", "log( -1 1"},     // begins at the first point above 0
      {"plot-gap", "sr(sin( 0 7"},   // undefined from pi to 2 pi: the gap is bridged
      {"plot-flat", "5 0 1"},        // a level line across the middle
      {"plot-square", "^2( 0 2"},    // labels that fit
      {"plot-square-both-signs", "^2( -1 1"},
      {"plot-cube", "^3( -2 2"},
  };
  for (const Case& c : cases) expectGoldenPlot(c.name, c.answers);
}

// The clear style, with further curves and the derivative, as the window shows it.
TEST_F(Goldens, ClearPictures) {
  struct Case {
    const char* name;
    const char* answers;
    std::vector<const char*> also;
    bool derivative;
  };
  const Case cases[] = {
      {"clear-sine", "sin( 0 6.28", {}, false},
      {"clear-tan", "tan( -3 3", {}, false},      // y fitted past the poles, named; the branches apart
      {"clear-inverse", "^_1( -2 2", {}, false},  // the pole at a sample
      {"clear-family", "sin( -3 3", {"sin(^2(", "2*sin("}, true},
      {"clear-corner", "mod(sin( -4 4", {}, true},  // the derivative broken at the corners
  };
  for (const Case& c : cases) {
    PlotOptions options;
    options.style = graph::Style::clear;
    for (const char* text : c.also) options.also.push_back(Function::ofWords(text));
    options.derivative = c.derivative;
    expectGoldenPlot(c.name, c.answers, options);
  }
}

// The classic picture with a further curve and the derivative: the typed curve as always,
// the others over its frame and scale, with a legend.
TEST_F(Goldens, ClassicWithMoreCurves) {
  PlotOptions options;
  options.also.push_back(Function::ofWords("cos("));
  options.derivative = true;
  expectGoldenPlot("plot-cube-more", "^3( -2 2", options);
}

// Each tool's answer as calcpad --picture draws it.
TEST_F(Goldens, AnswerPictures) {
  const DifferentiatorResult tangent = answeredDerivative("sin(", 1, true, 0.540302, 0, 0);
  const DifferentiatorResult corner = answeredDerivative("mod(", 0, false, 0, 1, -1);
  const IntegratorResult integral = answeredIntegral("sin(", 0, 0, 6.28, 0);
  const QuadraticResult quadratic = answeredQuadratic(1, -3, 2, QuadraticResult::different, 2, 1);
  const CubicResult cubic = answeredCubic(1, 0, -7, 6, CubicResult::three, {-3, 1, 2});
  const std::pair<const char*, ToolResult> cases[] = {
      {"answer-tangent", tangent}, {"answer-corner", corner},       {"answer-integral", integral},
      {"answer-quadratic", quadratic}, {"answer-cubic", cubic},
  };
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(name);
    const std::optional<graph::Plot> plot = graph::answerPlot(result);
    ASSERT_TRUE(plot);
    initCanvas("calcpad", 500, 500);
    {
      graph::Picture picture;
      picture.draw(*plot);
      EXPECT_TRUE(matchesGolden(name));
    }
    closeCanvas();
  }
}

// What a person is shown when a picture differs: the message names the actual picture and
// the difference image, which marks exactly the changed pixels in red.
TEST_F(Goldens, AMismatchShowsTheActualPictureAndTheDifference) {
  if (const char* update = std::getenv("UPDATE_GOLDENS"); update && *update)
    GTEST_SKIP() << "this test would write its altered picture as the golden one";
  // A folder of its own: the other tests clear their failures from the usual one.
  std::string folder = ::testing::TempDir() + "golden-failures-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ASSERT_EQ(setenv("GOLDEN_FAILURES", folder.c_str(), 1), 0);
  std::string message;
  ClickQueue clicks(std::vector<Click>{});
  clicks.onWait = [&] {
    Rectangle blot(250, 450, 10, 10);  // black, on the red background
    blot.setFill();
    const ::testing::AssertionResult result = matchesGolden("menu-main");
    EXPECT_FALSE(result);
    message = result.message();
  };
  initCanvas(kCalculatorTitle, 500, 500);
  EXPECT_THROW(mainscreen(), offscreen::ScriptEnded);
  EXPECT_NE(message.find("100 pixels differ, the first at (245, 445): #000000 where #FF0000 is wanted"),
            std::string::npos)
      << message;
  for (const char* file : {"menu-main.png", "menu-main-diff.png"}) {
    const std::string path = folder + "/" + file;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    const Picture p = readPng(path);
    ASSERT_EQ(p.pixels.size(), 500u * 500u) << path;
    if (std::string(file) == "menu-main.png") {
      EXPECT_EQ(p.at(250, 450), 0x000000u);
      EXPECT_EQ(p.at(2, 2), 0xFF0000u);
    } else {
      EXPECT_EQ(p.at(245, 445), 0xFF0000u);
      EXPECT_EQ(p.at(254, 454), 0xFF0000u);
      EXPECT_EQ(p.at(244, 445), 0xD3D3D3u) << "red background, unchanged: light grey";
      EXPECT_EQ(p.at(255, 454), 0xD3D3D3u);
    }
  }
  unsetenv("GOLDEN_FAILURES");
  std::filesystem::remove_all(folder);
}

}  // namespace
