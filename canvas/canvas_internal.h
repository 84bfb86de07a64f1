// Inside the canvas: the shared state of the kit and the pieces that render and present it.
// The state lives in the program; the drawing and the window are modules that it loads when
// first needed (canvas/modules.h), each reaching the same state. Only the canvas's own
// sources include this.
#pragma once

// The state names cairo's surfaces; the program's part of the canvas calls nothing of cairo
// (it does not link it: a call would not build).
#include <cairo.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "canvas/picture_formats.h"

struct SDL_Window;

namespace canvas_detail {

struct TextStyle {
  int font = 0;
  int direction = 0;
  int charsize = 0;
};

// One live shape as it looks now.
struct ShapeData {
  offscreen::Kind kind = offscreen::Kind::Rectangle;
  double a = 0, b = 0, c = 0, d = 0;  // Line: x1 y1 x2 y2; Rectangle: cx cy w h; Text: cx cy
  std::string text;
  Color color{0, 0, 0};
  bool fill = false;
  std::vector<Point> points;  // Polyline, Polygon
  double width = 2, dash = 0;
  bool smooth = false;
  TextStyle style;  // the text style in force when the shape was made
};

struct State {
  bool offscreen = false;
  bool open = false;
  int width = 0, height = 0;
  std::map<int, ShapeData> shapes;  // live shapes; ids grow, so this is creation order
  int nextId = 1;                   // never reused, so a stale shape never names a new one
  TextStyle style;
  long updates = 0;
  std::vector<offscreen::Event> log;  // kept only in the off-screen mode
  offscreen::ClickScript script;

  cairo_surface_t* background = nullptr;  // white plus every imprint
  std::vector<ShapeData> imprints;        // the same imprints in order, for vector pictures
  cairo_surface_t* composite = nullptr;   // background with the live shapes over it
  bool dirty = true;                      // composite is behind the shapes

  SDL_Window* window = nullptr;
  long long lastPresentNs = 0;

  int batches = 0;            // PictureBatch objects alive: changes are not shown meanwhile
  bool unshown = false;       // the window is behind the picture
  int shift = 0, shiftY = 0;  // setPictureShift
  bool closePending = false;  // a close seen while inputs were discarded
  offscreen::InputScript inputScript;
  std::deque<Input> queued;  // inputs made ready before they were asked for (off screen)
  std::string windowless;    // what the program offers without a window ("plotpad --output FILE")
};

// The one state: the program's own, which it hands to the modules it loads.
State& state();

// The program's part (canvas.cpp, formats.cpp).
[[noreturn]] void notInitialised();
void pictureChanged();
// Writes the picture in the given format to path (canvas/file_write.h, writeFile).
bool writePicture(const std::string& path, const picture::Format& format, std::string& error);
// Writes the picture in the given format to a new file in the working folder, named stem
// and the format's extension, or stem-2 and the extension and so on, the first name that is
// free (canvas/file_write.h, writeNewFile); sets name to it.
bool writeNewPicture(const std::string& stem, const picture::Format& format, std::string& name,
                     std::string& error);
// wakeInput's flag: taken (and cleared) by the wait.
bool takeWake();
// Sleeps until wakeInput is called, fd (unless negative) can be read, or timeoutMs (-1: no
// limit) has passed.
void sleepUntilWoken(int fd, int timeoutMs);
// What the window's S key does: the picture saved as a PNG in the working folder, named by
// the date and time, and the name (or why it could not be saved) on standard error.
void saveSnapshot();
[[noreturn]] void cannotOpenWindow(const std::string& reason);

// The drawing module (picture.cpp, export.cpp).
void resetPicture(int width, int height);
void paintIntoBackground(const ShapeData& shape);
void renderComposite();  // brings the composite up to date (cheap when nothing changed)
std::uint32_t picturePixelAt(int x, int y);
// Draws one shape into any cairo context: the raster pictures and the vector ones alike.
void paintShape(cairo_t* cr, const ShapeData& shape);
// Draws the whole picture into a context of the canvas's size: white, every imprint in
// order, then the live shapes.
void paintPicture(cairo_t* cr);

// The width of a Text's box on the raster pictures.
int textWidth(const std::string& message, const TextStyle& style);

// The picture files' bytes, made from the current picture.
bool pngBytes(std::string& bytes, std::string& error);
bool svgBytes(std::string& bytes, std::string& error);
bool pdfBytes(std::string& bytes, std::string& error);

// The fonts the text is drawn with, by family and style: "script: F S; plain: F S".
std::string fontsInUse();

}  // namespace canvas_detail
