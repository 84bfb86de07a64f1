/*
 * Reads the off-screen canvas into a Picture, converts pictures to and from PNG through cairo, and
 * judges the canvas against golden files. matchesGolden ties the rest together: it captures the
 * canvas, loads the golden, compares, and then passes, rewrites the golden or reports a failure
 * with pictures on disk. Pixels are compared as plain 0xRRGGBB numbers, so one changed bit of
 * colour counts as a difference.
 */
#include "tests/support/pictures.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "canvas/offscreen.h"

Picture currentPicture(int width, int height) {
  Picture p{width, height, {}};
  p.pixels.reserve(std::size_t(width) * std::size_t(height));
  // Rows outside, columns inside: this is the order that Picture::at indexes by.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(offscreen::pixel(x, y));
  return p;
}

Picture readPng(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // On failure the picture stays 0 x 0 without pixels, which matchesGolden takes as a missing
  // golden.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        std::uint32_t v;
        // Rows are stride bytes apart, which may exceed width * 4; memcpy reads the 32-bit pixel
        // without an aliasing cast.
        std::memcpy(&v, data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, sizeof v);
        // The top byte is alpha or unused, depending on the surface's format, and must not take
        // part in comparisons.
        p.pixels.push_back(v & 0xFFFFFF);
      }
  }
  cairo_surface_destroy(s);
  return p;
}

bool writePng(const Picture& picture, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t v = picture.at(x, y);
        std::memcpy(data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, &v, sizeof v);
      }
    // Cairo has to be told that the pixels were changed behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(s);
    ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  cairo_surface_destroy(s);
  return ok;
}

namespace {

std::string hex(std::uint32_t v) {
  // Room for '#', six digits and the terminating zero; the mask below keeps the number to six
  // digits.
  char s[8];
  std::snprintf(s, sizeof s, "#%06X", v & 0xFFFFFF);
  return s;
}

// The wanted picture in light grey, with every pixel that differs in red.
Picture differenceImage(const Picture& want, const Picture& got) {
  Picture d = want;
  // Both pictures must have the same size, since one index serves both; matchesGolden checks that
  // before calling.
  for (std::size_t k = 0; k < d.pixels.size(); ++k) {
    const std::uint32_t p = want.pixels[k];
    if (p != got.pixels[k]) {
      d.pixels[k] = 0xFF0000;
      continue;
    }
    // The weights add up to 100, so grey stays within 0..255 and light within 192..255. Pure red
    // 0xFF0000 gives grey 76 and light 211, so an unchanged red pixel cannot pass for a marked
    // one.
    const std::uint32_t grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
    const std::uint32_t light = 192 + grey / 4;
    d.pixels[k] = light << 16 | light << 8 | light;
  }
  return d;
}

}  // namespace

std::string pictureDifference(const Picture& want, const Picture& got) {
  std::ostringstream s;
  if (want.width != got.width || want.height != got.height) {
    s << "the picture is " << got.width << " x " << got.height << ", not " << want.width << " x "
      << want.height;
    return s.str();
  }
  std::size_t differing = 0, first = 0;
  // The increment runs only on a mismatch, so first keeps the lowest differing index.
  for (std::size_t k = 0; k < want.pixels.size(); ++k)
    if (want.pixels[k] != got.pixels[k] && differing++ == 0) first = k;
  if (differing == 0) return "";
  // With a width of 500, index 1203 is x = 203, y = 2.
  const int x = int(first % std::size_t(want.width)), y = int(first / std::size_t(want.width));
  s << differing << " pixels differ, the first at (" << x << ", " << y << "): " << hex(got.at(x, y))
    << " where " << hex(want.at(x, y)) << " is wanted";
  return s.str();
}

std::string goldenFailuresFolder() {
  const char* folder = std::getenv("GOLDEN_FAILURES");
  return folder && *folder ? folder : TOOLKIT_GOLDEN_FAILURES_DIR;
}

std::string goldenFontsFile() { return std::string(TOOLKIT_GOLDENS_DIR) + "/fonts.txt"; }

std::string goldenFonts() {
  std::ifstream in(goldenFontsFile());
  std::string line;
  // If the file cannot be opened, the line stays empty.
  std::getline(in, line);
  return line;
}

::testing::AssertionResult fontsOfTheGoldens() {
  const std::string want = goldenFonts(), got = offscreen::fonts();
  if (want == got) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the golden pictures were drawn with the fonts \"" << want << "\" (" << goldenFontsFile()
         << "); this machine draws with \"" << got << "\" (scripts/install-deps test installs the fonts)";
}

::testing::AssertionResult matchesGolden(const std::string& name) {
  const std::string golden = std::string(TOOLKIT_GOLDENS_DIR) + "/" + name + ".png";
  const Picture got = currentPicture();
  const Picture want = readPng(golden);
  const bool missing = want.pixels.empty();
  const std::string difference = missing ? "" : pictureDifference(want, got);
  // The folder holds the failures of the latest run only.
  const std::filesystem::path folder = goldenFailuresFolder();
  const std::string actual = (folder / (name + ".png")).string();
  const std::string diff = (folder / (name + "-diff.png")).string();
  std::error_code ignored;
  // Done before the success return, so a test that passes again leaves no stale pictures; the
  // error code keeps an absent file from throwing.
  std::filesystem::remove(actual, ignored);
  std::filesystem::remove(diff, ignored);
  if (!missing && difference.empty()) return ::testing::AssertionSuccess();

  const char* update = std::getenv("UPDATE_GOLDENS");
  // Unset, empty and "0" all leave updating off.
  if (update && *update && std::string(update) != "0") {
    if (!writePng(got, golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
    std::ofstream fonts(goldenFontsFile(), std::ios::trunc);
    if (!(fonts << offscreen::fonts() << '\n'))
      return ::testing::AssertionFailure() << "cannot write " << goldenFontsFile();
    std::cerr << "golden picture written: " << golden << '\n';
    return ::testing::AssertionSuccess();
  }

  // An error here is not lost: writePng then fails and the message says so.
  std::filesystem::create_directories(folder, ignored);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (missing)
    failure << "no golden picture " << golden << " (make update-goldens writes it)";
  else
    failure << "the picture differs from " << golden << ": " << difference;
  failure << "\n  actual picture: " << (writePng(got, actual) ? actual : "(could not be written)");
  if (!missing && want.width == got.width && want.height == got.height)
    failure << "\n  difference (changed pixels in red): "
            << (writePng(differenceImage(want, got), diff) ? diff : "(could not be written)");
  if (const ::testing::AssertionResult fonts = fontsOfTheGoldens(); !fonts)
    failure << "\n  " << fonts.message();
  failure << "\n  after an intended change: make update-goldens";
  return failure;
}
