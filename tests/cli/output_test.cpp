// plotpad --output: the real program, run with no display, writes the picture the window
// shows after its first click. Its PNG must be, pixel for pixel, the picture the canvas
// holds at the plot's second click in the off-screen mode, for the same answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "plotter/graphplotter.h"
#include "tests/support/clicks.h"
#include "tests/support/pictures.h"

namespace {

class OutputPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/plotpad-output-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
  }
  void TearDown() override {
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
  Picture offscreenPicture(const std::string& answers, std::string& written) {
    Picture picture;
    offscreen::enable(true);
    ClickQueue clicks({{0, 0}, {0, 0}});
    clicks.onWait = [&] {
      if (clicks.waits == 2) picture = currentPicture();
    };
    std::istringstream in(answers);
    std::ostringstream dialogue;
    grapher(in, dialogue);
    written = dialogue.str();
    return picture;
  }

  std::string dir, out, err;
};

TEST_F(OutputPicture, PngIsTheWindowsPicturePixelForPixel) {
  // An ordinary plot, one with a gap in its domain, and one whose labels reach the edges.
  for (const char* answers : {"sin(\n0 1\n", "log(\n-1 1\n", "sin(\n0 6.28\n", "^2(\n-3 2\n"}) {
    const std::string file = dir + "/plot.png";
    ASSERT_EQ(plotpad(answers, file), 0) << answers << err;
    EXPECT_EQ(err, "") << answers;
    std::string written;
    const Picture want = offscreenPicture(answers, written);
    EXPECT_EQ(out, written) << answers;
    ASSERT_EQ(want.pixels.size(), 500u * 500u) << answers;
    EXPECT_EQ(pictureDifference(want, readPng(file)), "") << answers;
  }
}

}  // namespace
