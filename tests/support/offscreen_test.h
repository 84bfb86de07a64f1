// A test on the canvas's off-screen mode: the mode is on for each test, and a window the
// test left open is closed after it.
#pragma once

#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override { offscreen::enable(true); }
  void TearDown() override {
    if (offscreen::windowOpen()) closeCanvas();
  }
};
