// Inside the canvas: its two heavy parts are shared modules, loaded by the program the first
// time it needs them, so that a program that opens no window and draws no picture (a console
// tool, --help, --version) loads none of their libraries:
// - the drawing module (cairo and fontconfig): the picture in memory, its text and fonts, and
//   the picture files' bytes;
// - the window module (SDL): the window, its events and its waits.
// The program keeps everything else (the state, the shapes, the scripts of the off-screen
// mode, the file writing) and reaches the modules through the tables below. A module is
// found beside the program, as drawing.so and window.so in the folder the build names
// (lib/calcpad/canvas next to bin/, in the build tree and installed alike). One that is
// missing or of another build ends the program with one line on standard error and status
// 1; nothing of it is called.
// Only the canvas's own sources include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "canvas/canvas_internal.h"
#include "canvas/picture_formats.h"

namespace canvas_detail {

// Changed with every change of these tables and of State: a module of another build is
// refused (its State or its tables would not be the program's). The sizes of the state and
// of a shape are compared too, against a field added without a change here.
inline constexpr int kModuleInterface = 2;

// The drawing module: picture.cpp and export.cpp.
struct DrawingModule {
  void (*resetPicture)(int width, int height);
  void (*paintIntoBackground)(const ShapeData& shape);
  void (*renderComposite)();
  // The composite, brought up to date: its first row, and the bytes from one row to the next
  // (4 bytes a pixel, 0xRRGGBB in the low bits of each native 32-bit word).
  const unsigned char* (*compositePixels)(int& stride);
  std::uint32_t (*pixelAt)(int x, int y);
  int (*textWidth)(const std::string& message, const TextStyle& style);
  std::string (*fontsInUse)();
  picture::Writer png, svg, pdf;
};

// The window module: window.cpp.
struct WindowModule {
  void (*openDisplay)();
  void (*create)(const std::string& title, int width, int height);
  void (*close)();
  void (*present)();
  void (*maybePresent)();  // presents when the last frame is old enough
  // A close ends the program when closeEnds is set, else gives nothing.
  std::optional<int> (*waitClick)(bool closeEnds);
  void (*discardInput)();
  Input (*waitInput)(double timeoutSeconds);
};

// What the program gives a module when it loads it.
struct Host {
  State* state;
  const DrawingModule* drawing;  // for the window module
  bool (*takeWake)();            // wakeInput's flag, taken (and cleared)
  // Sleeps until wakeInput is called, fd (unless negative) can be read, or timeoutMs (-1: no
  // limit) has passed.
  void (*sleepUntilWoken)(int fd, int timeoutMs);
  void (*saveSnapshot)();        // the S key's picture
  // Ends the program (never returns): "PROGRAM: cannot open a window: REASON", and what
  // works without one.
  void (*cannotOpenWindow)(const std::string& reason);
};

// What a module's entry point answers.
struct ModuleInfo {
  int interface;          // kModuleInterface of its build
  std::size_t stateSize;  // sizeof(State) of its build
  std::size_t shapeSize;  // sizeof(ShapeData) of its build
  const char* version;    // the project's version of its build
  const void* table;      // its DrawingModule or WindowModule
};

using ModuleEntry = const ModuleInfo* (*)(const Host* host);

// A module's answer, with its build's marks.
constexpr ModuleInfo moduleInfo(const void* table) {
  return {kModuleInterface, sizeof(State), sizeof(ShapeData), TOOLKIT_VERSION, table};
}
inline constexpr const char* kDrawingEntry = "canvas_drawing_module";
inline constexpr const char* kWindowEntry = "canvas_window_module";

// In the program (modules.cpp): the tables, the module loaded on first use (the window
// module loads the drawing module first).
const DrawingModule& drawing();
const WindowModule& window();

}  // namespace canvas_detail
