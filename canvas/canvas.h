// The drawing canvas: one window, retained shapes painted over a background
// of white plus imprints, and a blocking click wait. Both programs draw through it.
// The off-screen mode (a canvas in memory, scripted clicks) is in canvas/offscreen.h.
#pragma once

#include <string>
#include <vector>

struct Color {
  int r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

// "red", "green", "blue", "yellow", "black"; any other name gives white.
Color COLOR(const char* color_string);
Color COLOR(int red, int green, int blue);

// Opens the window (drawing area width x height, cleared to white, drawing colour black).
void initCanvas(const char* window_title, int width, int height);
// Connects now to the display the window will open on (the connection is kept for it), and
// ends the program as initCanvas does when there is none or it cannot be reached: one line
// on standard error, status 1. A program calls it to find out before its questions and
// long work rather than after them.
void requireDisplay();
// What the program offers without a window, named at the end of that line: for
// "plotpad --output FILE" it reads "...; without a window, use 'plotpad --output FILE'".
void setWindowlessUse(const char* command);
// Closes the window and forgets all live shapes.
void closeCanvas();
// Discards pending clicks, waits for a left-button press in the window, returns x * 65536 + y.
int getClick();
// Style of all text drawn later; (5, 0, 2) is a script typeface in a 12 x 21 cell.
void settextstyle(int font, int direction, int charsize);

// Whether the name's ending picks a picture format (canvas/picture_formats.h), in any case.
bool pictureFormatKnown(const std::string& path);
// Whether a picture could be saved at path now (the file reached through symbolic links is
// writable, or it does not exist and its folder is writable, and no link on the way is one
// that would not be followed, as another user's in a shared sticky folder); otherwise false,
// with error set to one line for a person (e.g. "Permission denied"). Changes nothing.
bool pictureWritable(const std::string& path, std::string& error);
// Writes the current picture (background with its imprints, and the live shapes over it)
// to path, in the format its extension names: PNG is the window's picture pixel for pixel,
// SVG and PDF are vector pictures of the same shapes. The file is written as a careful tool
// writes one (canvas/file_write.h): through symbolic links (but not another user's in a
// shared sticky folder), refused when the user may not write it, keeping an existing file's
// mode and owner, and leaving the old file whole and no partial or temporary file when the
// write fails or SIGINT or SIGTERM ends the program during it. On failure returns false and sets error to one line for a person (e.g.
// "Permission denied").
bool savePicture(const std::string& path, std::string& error);

// ---- Beyond the click: the window's other inputs, for a picture that answers to them ----

// The keys an input reports; others are not reported.
enum class Key { plus, minus, r, home, left, right, up, down, f };

// One input from the window, as waitInput reports it.
struct Input {
  enum class Kind {
    none,     // nothing within the time allowed, or wakeInput was called
    press,    // the left button went down in the drawing area, at (x, y)
    release,  // the left button came up at (x, y) (outside the drawing area after a drag)
    motion,   // the pointer moved to (x, y)
    wheel,    // the wheel turned notches notches with the pointer at (x, y)
    key,      // key was pressed (or repeats while held)
    leave,    // the pointer left the window
    closed,   // the user closed the window: its close button, Escape or q
  };
  Kind kind = Kind::none;
  int x = 0, y = 0;
  int notches = 0;  // wheel: positive away from the user, negative towards
  Key key = Key::plus;
  bool shift = false;  // press, release, motion, wheel: a Shift key was held down
};

// Forgets the inputs made so far (clicks, keys, pointer moves), as getClick does before it
// waits; a close is never forgotten.
void discardInput();
// Waits for the next input, at most timeoutSeconds (a negative time: as long as it takes).
// The S key saves the picture, as in getClick's wait, and is not reported. While waiting the
// window shows the whole picture. Off screen, inputs come from the input script, or else each
// of the click script's clicks comes as a press and a release at its point (offscreen.h).
Input waitInput(double timeoutSeconds = -1);
// Ends the current or next waitInput with Kind::none. Safe to call from any thread.
void wakeInput();

// Shows the picture in the window moved dx pixels to the right (left for a negative dx) and
// dy pixels down (up for a negative dy), the uncovered strips white: for a picture dragged
// by the pointer. The picture itself, what is saved and what offscreen::pixel reads, is not
// moved. 0 and 0 show it in place again.
void setPictureShift(int dx, int dy = 0);

// Clears the background to white and forgets its imprints; live shapes stay.
void clearPicture();

// The width in pixels of the opaque box of a Text of this message, in the text style now in
// force: a Text centred on cx covers the columns from cx - width / 2 on.
int textWidth(const std::string& message);

// While one lives, picture changes are not shown in the window; when the last one ends the
// whole picture is shown at once: for a picture redrawn without showing its pieces.
class PictureBatch {
 public:
  PictureBatch();
  ~PictureBatch();
  PictureBatch(const PictureBatch&) = delete;
  PictureBatch& operator=(const PictureBatch&) = delete;
};

// A retained shape: on the canvas from construction to destruction, drawn over
// the shapes created before it. Shapes are neither copyable nor movable.
class Shape {
 public:
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;
  void setColor(Color c);
  void setFill(bool fill = true);
  // Lines and polylines: the width in pixels (2 unless set).
  void setWidth(double pixels);
  // Lines and polylines: dashes of `length` pixels with gaps as long between them, the
  // pattern running on along a polyline's segments; 0 (the default) draws them solid.
  void setDash(double length);
  // Smooth edges (antialiased), and a polyline's segments joined round into one stroke;
  // otherwise (the default) every shape is crisp, as the window's pixels have always been.
  void setSmooth(bool smooth = true);
  // Paints the shape as it looks now into the background.
  void imprint();

 protected:
  Shape() = default;
  ~Shape();
  int id_ = -1;
};

// w x h pixels centred on (cx, cy).
class Rectangle : public Shape {
 public:
  Rectangle(double cx, double cy, double w, double h);
};

// Segment from (x1, y1) to (x2, y2), 2 pixels wide.
class Line : public Shape {
 public:
  Line(double x1, double y1, double x2, double y2);
};

// A point of a polyline or a polygon.
struct Point {
  double x, y;
};

// Segments joining the points in order, 2 pixels wide. Crisp, solid and 2 pixels wide (the
// default), each segment is painted exactly as a Line between its two points would be; saved
// as SVG or PDF, the polyline is one path. A point that is not finite breaks it in two.
class Polyline : public Shape {
 public:
  explicit Polyline(std::vector<Point> points);
};

// The polygon through the points, closed; with setFill solid in its colour, otherwise its
// outline, as a polyline back to the first point. A point that is not finite draws nothing.
class Polygon : public Shape {
 public:
  explicit Polygon(std::vector<Point> points);
};

// Text centred horizontally on cx, its top 8 pixels above cy, on an opaque white box.
// A number is written as an output stream writes a double by default.
class Text : public Shape {
 public:
  Text(double cx, double cy, const std::string& message);
  Text(double cx, double cy, const char* message);
  Text(double cx, double cy, double value);
};
