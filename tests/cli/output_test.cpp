// plotpad --output: the real program, run with no display, writes the picture the window
// shows after its first click. Its PNG must be, pixel for pixel, the picture the canvas
// holds at the plot's second click in the off-screen mode, for the same answers.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "plotter/graphplotter.h"

namespace {

class OutputPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/plotpad-output-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
  }
  void TearDown() override {
    offscreen::setClickScript(nullptr);
    offscreen::enable(false);
    std::filesystem::remove_all(dir);
  }

  // Runs the real plotpad on the answers; returns its exit status and keeps its output.
  int plotpad(const std::string& answers, const std::string& file) {
    std::ofstream(dir + "/in") << answers;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" PLOTPAD "' --output '" + file + "' <'" +
                                dir + "/in' >'" + dir + "/out' 2>'" + dir + "/err'";
    const int status = std::system(command.c_str());
    std::ifstream outFile(dir + "/out"), errFile(dir + "/err");
    std::stringstream o, e;
    o << outFile.rdbuf();
    e << errFile.rdbuf();
    out = o.str();
    err = e.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The same answers in this process, off screen: the picture at the second click, and
  // what the dialogue wrote.
  std::vector<std::uint32_t> offscreenPicture(const std::string& answers, std::string& written) {
    std::vector<std::uint32_t> picture;
    int waits = 0;
    offscreen::enable(true);
    offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
      if (++waits == 2)
        for (int y = 0; y < 500; ++y)
          for (int x = 0; x < 500; ++x) picture.push_back(offscreen::pixel(x, y));
      return std::make_pair(0, 0);
    });
    std::istringstream in(answers);
    std::ostringstream dialogue;
    grapher(in, dialogue);
    written = dialogue.str();
    return picture;
  }

  std::string dir, out, err;
};

// 0xRRGGBB of every pixel of a PNG file; empty when it cannot be read as a 500 x 500 picture.
std::vector<std::uint32_t> readPng(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == 500 &&
      cairo_image_surface_get_height(s) == 500) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x)
        pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(s);
  return pixels;
}

TEST_F(OutputPicture, PngIsTheWindowsPicturePixelForPixel) {
  // An ordinary plot, one with a gap in its domain, and one whose labels reach the edges.
  for (const char* answers : {"sin(\n0 1\n", "log(\n-1 1\n", "sin(\n0 6.28\n", "^2(\n-3 2\n"}) {
    const std::string file = dir + "/plot.png";
    ASSERT_EQ(plotpad(answers, file), 0) << answers << err;
    EXPECT_EQ(err, "") << answers;
    std::string written;
    const std::vector<std::uint32_t> want = offscreenPicture(answers, written);
    EXPECT_EQ(out, written) << answers;
    ASSERT_EQ(want.size(), 500u * 500u) << answers;
    const std::vector<std::uint32_t> got = readPng(file);
    ASSERT_EQ(got.size(), want.size()) << answers;
    std::size_t differing = 0, first = 0;
    for (std::size_t k = 0; k < got.size(); ++k)
      if (got[k] != want[k] && differing++ == 0) first = k;
    EXPECT_EQ(differing, 0u) << answers << "first at (" << first % 500 << ", " << first / 500 << ")";
  }
}

}  // namespace
