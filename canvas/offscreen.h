// The canvas without a window: the picture lives in memory, clicks come from a script,
// and the picture and the drawing calls can be read back. For in-process tests, and for
// drawing a picture where there is no screen; nothing enters this mode by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

namespace offscreen {

// When on, initCanvas opens no window: the picture lives in memory only.
void enable(bool on);

// Called each time getClick waits; sees the complete current picture. Returns the click
// (x, y), or nothing to end the wait as a window closed by the user would: getClick then
// throws ScriptEnded instead of ending the process.
using ClickScript = std::function<std::optional<std::pair<int, int>>()>;
void setClickScript(ClickScript script);
struct ScriptEnded {};

// Called each time waitInput wants an input; sees the complete current picture. Returns the
// input, or nothing to end the wait (waitInput then throws ScriptEnded). With no input
// script, waitInput takes its inputs from the click script.
using InputScript = std::function<std::optional<Input>()>;
void setInputScript(InputScript script);

// Whether the mode is on.
bool enabled();

// The shift setPictureShift last asked for: across, and down.
int pictureShift();
int pictureShiftY();

// The current picture: 0xRRGGBB of one pixel; a PNG for a person to look at.
std::uint32_t pixel(int x, int y);
bool savePng(const std::string& path);

// The fonts the text is drawn with, by family and style: "script: F S; plain: F S" (the
// script face is the calculator main menu's). The same for the window and this mode.
std::string fonts();

// Picture updates (creations, changes, imprints, destructions) since initCanvas.
long updateCount();

// Whether the canvas is open (between initCanvas and closeCanvas).
bool windowOpen();

// Every drawing call since initCanvas, in order; recorded only while the mode is on.
// SetLine: setWidth, setDash or setSmooth.
enum class Op { Create, SetColor, SetFill, Imprint, Destroy, Clear, SetLine };  // Clear: clearPicture
enum class Kind { Rectangle, Line, Text, Polyline, Polygon };
struct Event {
  Op op;
  Kind kind;
  int shape;          // id of the shape, unique within one canvas
  double a, b, c, d;  // Line: x1 y1 x2 y2; Rectangle: cx cy w h; Text: cx cy
  std::string text;   // Text: the message as drawn
  Color color;        // SetColor: the colour set
  bool fill;          // SetFill: the flag set
  std::vector<Point> points = {};  // Polyline, Polygon: the points
  double width = 2, dash = 0;      // SetLine: the line's width and dash as set
  bool smooth = false;             // SetLine: whether smooth
};
const std::vector<Event>& events();
void clearEvents();

// With a real window open: renders the picture and shows it at once (for timing frames).
void presentNow();

}  // namespace offscreen
