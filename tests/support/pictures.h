// Pictures for the tests: the off-screen canvas's pixels, PNG files, and golden pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 0xRRGGBB pixels, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  bool operator==(const Picture&) const = default;
};

// The off-screen canvas's picture as it is now (its window is 500 x 500 unless told).
Picture currentPicture(int width = 500, int height = 500);

// A PNG file's pixels; an empty picture when the file cannot be read.
Picture readPng(const std::string& path);
// Writes a picture as a PNG file; false when that fails.
bool writePng(const Picture& picture, const std::string& path);

// How a picture differs from the one wanted: "" when they are the same, otherwise their
// sizes, or how many pixels differ and where the first one is.
std::string pictureDifference(const Picture& want, const Picture& got);

// Whether the off-screen canvas now shows the golden picture tests/goldens/NAME.png, pixel
// for pixel. On a difference the actual picture and a difference image (the golden picture
// in light grey, the pixels that differ in red) are written to a folder in the build tree,
// which the failure message names. With UPDATE_GOLDENS=1 in the environment (make
// update-goldens) a golden picture that differs or is missing is written instead, and
// named on standard error.
::testing::AssertionResult matchesGolden(const std::string& name);
// Whether the canvas draws its text with the fonts the golden pictures were drawn with
// (tests/goldens/fonts.txt, which make update-goldens writes beside them); a failure names
// both. A golden picture that differs names them too when they differ.
::testing::AssertionResult fontsOfTheGoldens();
// The folder that matchesGolden writes the actual pictures and difference images to:
// GOLDEN_FAILURES from the environment, or golden-failures/ in the build tree.
std::string goldenFailuresFolder();
