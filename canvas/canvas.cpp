// The canvas: retained shapes over a background, rendered by cairo into an image
// in memory, presented in an SDL window (or kept off screen for in-process tests). This is
// the program's part: the state and the shapes; the drawing and the window are modules
// loaded when first needed (modules.h).
#include "canvas/canvas.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <utility>

#include "canvas/canvas_internal.h"
#include "canvas/modules.h"
#include "canvas/offscreen.h"

namespace canvas_detail {

// Keeps one process-wide state, built on first use, that the free functions and shape objects all
// work through. A shape object holds just an id; its geometry, colour and style live in the
// state's shape table. Creating, changing or destroying a shape logs an event when off screen,
// then marks the picture changed, which may present a frame in the window. initCanvas must come
// before shapes are made or input is awaited. Input comes from the window if there is one,
// otherwise from scripts.
State& state() {
  static State s;
  return s;
}

// Flushes std::cout first so that earlier output appears ahead of the message, then pauses five
// seconds before ending the process with status 1.
[[noreturn]] void notInitialised() {
  std::cout.flush();
  std::fputs("You must first call initCanvas before using any graphics features.\n", stdout);
  std::fflush(stdout);
  sleep(5);
  std::exit(1);
}

void cannotOpenWindow(const std::string& reason) {
  std::cout.flush();
  std::fflush(stdout);
  const std::string& windowless = state().windowless;
  const std::string instead = windowless.empty() ? "" : "; without a window, use '" + windowless + "'";
  std::fprintf(stderr, "%s: cannot open a window: %s%s\n", program_invocation_short_name, reason.c_str(),
               instead.c_str());
  std::fflush(stderr);
  std::exit(1);
}

// One change of the picture: counted, and shown on screen when the window is due a frame
// (and no batch holds it back).
void pictureChanged() {
  State& s = state();
  ++s.updates;
  s.dirty = true;
  s.unshown = true;
  if (s.window && s.batches == 0) window().maybePresent();
}

namespace {

std::atomic<bool> woken{false};

// What wakeInput writes to, from any thread, to end a sleep: made when first needed (a
// console tool never makes it), never one of the standard streams' numbers (one of them may
// be closed when the program starts), and open to the end of the program, so that no wake
// can meet it closed. -1 when it cannot be made: the sleeps then end on time only.
int wakeCounter() {
  static const int counter = [] {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd >= 0 && fd <= STDERR_FILENO) {
      const int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      close(fd);
      fd = high;
    }
    return fd;
  }();
  return counter;
}

}  // namespace

bool takeWake() { return woken.exchange(false); }

void sleepUntilWoken(int fd, int timeoutMs) {
  const int counter = wakeCounter();
  pollfd fds[2] = {{counter, POLLIN, 0}, {fd, POLLIN, 0}};
  poll(fds, 2, timeoutMs);  // a negative descriptor is passed over
  std::uint64_t count = 0;
  if ((fds[0].revents & POLLIN) && read(counter, &count, sizeof count) < 0) {
    // Taken by an earlier read: nothing to clear.
  }
}

}  // namespace canvas_detail

using namespace canvas_detail;

namespace {

void requireOpen() {
  if (!state().open) notInitialised();
}

// One drawing call in the event log; the log is a testing aid, kept only off screen.
void record(offscreen::Op op, int id, const ShapeData& d) {
  State& s = state();
  if (!s.offscreen) return;
  offscreen::Event e{};
  e.op = op;
  e.kind = d.kind;
  e.shape = id;
  e.a = d.a;
  e.b = d.b;
  e.c = d.c;
  e.d = d.d;
  e.text = d.text;
  e.color = d.color;
  e.fill = d.fill;
  if (op == offscreen::Op::Create) e.points = d.points;
  e.width = d.width;
  e.dash = d.dash;
  e.smooth = d.smooth;
  s.log.push_back(std::move(e));
}

int createShape(ShapeData d) {
  requireOpen();
  State& s = state();
  int id = s.nextId++;
  // The text style is copied at creation, so a later settextstyle affects new shapes and leaves
  // existing ones alone.
  d.style = s.style;
  // Must precede the emplace below, which moves d away.
  record(offscreen::Op::Create, id, d);
  s.shapes.emplace(id, std::move(d));
  pictureChanged();
  return id;
}

// Null once the shape table no longer holds the id, as after closeCanvas; callers then do nothing.
ShapeData* live(int id) {
  State& s = state();
  auto it = s.shapes.find(id);
  return it == s.shapes.end() ? nullptr : &it->second;
}

// The classic locale keeps the decimal point and omits digit grouping whatever the global locale
// is. Default stream precision gives six significant digits, so 3.14159265 becomes "3.14159".
std::string formatNumber(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace

// Names match exactly, in lower case; null or an unknown name gives white.
Color COLOR(const char* color_string) {
  requireOpen();
  std::string name = color_string ? color_string : "";
  if (name == "red") return {255, 0, 0};
  if (name == "green") return {0, 255, 0};
  if (name == "blue") return {0, 0, 255};
  if (name == "yellow") return {255, 255, 0};
  if (name == "black") return {0, 0, 0};
  return {255, 255, 255};
}

Color COLOR(int red, int green, int blue) {
  requireOpen();
  return {red, green, blue};
}

void initCanvas(const char* window_title, int width, int height) {
  State& s = state();
  if (s.open) closeCanvas();
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (!s.offscreen) window().create(window_title ? window_title : "", width, height);
  drawing().resetPicture(width, height);
  s.shapes.clear();
  s.log.clear();
  s.updates = 0;
  s.style = TextStyle{};  // each canvas starts with the plain small text
  s.shift = 0;
  s.shiftY = 0;
  s.closePending = false;
  s.queued.clear();
  s.open = true;
  if (s.window) window().present();
}

void closeCanvas() {
  State& s = state();
  if (!s.open) return;
  s.shapes.clear();
  s.dirty = true;
  s.open = false;
  if (s.window) window().close();
}

int getClick() {
  requireOpen();
  State& s = state();
  if (s.window) return *window().waitClick(true);
  if (!s.script) throw offscreen::ScriptEnded{};
  drawing().renderComposite();
  auto click = s.script();
  if (!click) throw offscreen::ScriptEnded{};
  return click->first * 65536 + click->second;
}

std::optional<int> getClickOrClose() {
  requireOpen();
  State& s = state();
  if (s.window) return window().waitClick(false);
  if (!s.script) return std::nullopt;
  drawing().renderComposite();
  auto click = s.script();
  if (!click) return std::nullopt;
  return click->first * 65536 + click->second;
}

void discardInput() {
  requireOpen();
  State& s = state();
  s.queued.clear();
  if (s.window) window().discardInput();
}

Input waitInput(double timeoutSeconds) {
  requireOpen();
  State& s = state();
  if (s.window) return window().waitInput(timeoutSeconds);
  // Off screen no time passes between inputs: the timeout never runs out.
  if (takeWake()) return {};
  if (!s.queued.empty()) {
    const Input next = s.queued.front();
    s.queued.pop_front();
    return next;
  }
  if (s.inputScript) {
    drawing().renderComposite();
    auto input = s.inputScript();
    if (!input) throw offscreen::ScriptEnded{};
    return *input;
  }
  const int click = getClick();
  Input press{.kind = Input::Kind::press, .x = click / 65536, .y = click % 65536};
  Input release = press;
  release.kind = Input::Kind::release;
  s.queued.push_back(release);
  return press;
}

void wakeInput() {
  woken.store(true);
  // A sleeping wait (sleepUntilWoken) ends and finds the flag. Only a counter at its limit
  // refuses, and it is readable then: the sleep ends all the same.
  const std::uint64_t one = 1;
  if (const int counter = wakeCounter(); counter >= 0 && write(counter, &one, sizeof one) < 0) {
  }
}

void setPictureShift(int dx, int dy) {
  State& s = state();
  if (s.shift == dx && s.shiftY == dy) return;
  s.shift = dx;
  s.shiftY = dy;
  s.unshown = true;
  if (s.window && s.batches == 0) window().maybePresent();
}

void clearPicture() {
  requireOpen();
  State& s = state();
  drawing().resetPicture(s.width, s.height);
  if (s.offscreen) {
    offscreen::Event e{};
    e.op = offscreen::Op::Clear;
    e.kind = offscreen::Kind::Rectangle;
    e.shape = 0;
    s.log.push_back(std::move(e));
  }
  pictureChanged();
}

int textWidth(const std::string& message) { return drawing().textWidth(message, state().style); }

PictureBatch::PictureBatch() { ++state().batches; }

PictureBatch::~PictureBatch() {
  State& s = state();
  if (--s.batches == 0 && s.window && s.unshown) window().present();
}

void settextstyle(int font, int direction, int charsize) {
  State& s = state();
  s.style = TextStyle{font, direction, charsize};
}

Shape::~Shape() {
  State& s = state();
  auto it = s.shapes.find(id_);
  if (it == s.shapes.end()) return;
  // Logged before the erase, because the event is copied from the entry about to go.
  record(offscreen::Op::Destroy, id_, it->second);
  s.shapes.erase(it);
  pictureChanged();
}

void Shape::setColor(Color c) {
  ShapeData* d = live(id_);
  if (!d) return;
  d->color = c;
  // Logged after the assignment, so the event carries the new colour.
  record(offscreen::Op::SetColor, id_, *d);
  pictureChanged();
}

void Shape::setFill(bool fill) {
  ShapeData* d = live(id_);
  if (!d) return;
  d->fill = fill;
  record(offscreen::Op::SetFill, id_, *d);
  pictureChanged();
}

namespace {

// A change of a line's look, recorded and shown.
template <class Change>
void changeLine(int id, Change change) {
  ShapeData* d = live(id);
  if (!d) return;
  change(*d);
  record(offscreen::Op::SetLine, id, *d);
  pictureChanged();
}

}  // namespace

void Shape::setWidth(double pixels) {
  changeLine(id_, [&](ShapeData& d) { d.width = pixels; });
}

void Shape::setDash(double length) {
  changeLine(id_, [&](ShapeData& d) { d.dash = length; });
}

void Shape::setSmooth(bool smooth) {
  changeLine(id_, [&](ShapeData& d) { d.smooth = smooth; });
}

void Shape::imprint() {
  ShapeData* d = live(id_);
  if (!d) return;
  record(offscreen::Op::Imprint, id_, *d);
  drawing().paintIntoBackground(*d);
  pictureChanged();
}

Rectangle::Rectangle(double cx, double cy, double w, double h) {
  ShapeData d;
  d.kind = offscreen::Kind::Rectangle;
  d.a = cx;
  d.b = cy;
  d.c = w;
  d.d = h;
  id_ = createShape(std::move(d));
}

Line::Line(double x1, double y1, double x2, double y2) {
  // The four generic fields hold the two end points here, whereas a rectangle stores its centre
  // and size in them.
  ShapeData d;
  d.kind = offscreen::Kind::Line;
  d.a = x1;
  d.b = y1;
  d.c = x2;
  d.d = y2;
  id_ = createShape(std::move(d));
}

Polyline::Polyline(std::vector<Point> points) {
  ShapeData d;
  d.kind = offscreen::Kind::Polyline;
  d.points = std::move(points);
  id_ = createShape(std::move(d));
}

Polygon::Polygon(std::vector<Point> points) {
  ShapeData d;
  d.kind = offscreen::Kind::Polygon;
  d.points = std::move(points);
  id_ = createShape(std::move(d));
}

Text::Text(double cx, double cy, const std::string& message) {
  ShapeData d;
  d.kind = offscreen::Kind::Text;
  d.a = cx;
  d.b = cy;
  d.text = message;
  id_ = createShape(std::move(d));
}

// A null message becomes an empty text, since building a std::string from null is undefined.
Text::Text(double cx, double cy, const char* message) : Text(cx, cy, std::string(message ? message : "")) {}

Text::Text(double cx, double cy, double value) : Text(cx, cy, formatNumber(value)) {}

void requireDisplay() { window().openDisplay(); }

void setWindowlessUse(const char* command) { state().windowless = command ? command : ""; }

namespace offscreen {

void enable(bool on) {
  // The picture lives in memory: drawing it needs the drawing module, loaded now so that a
  // missing one is told before any question.
  if (on) drawing();
  state().offscreen = on;
}

void setClickScript(ClickScript script) { state().script = std::move(script); }

void setInputScript(InputScript script) { state().inputScript = std::move(script); }

bool enabled() { return state().offscreen; }

int pictureShift() { return state().shift; }
int pictureShiftY() { return state().shiftY; }

std::uint32_t pixel(int x, int y) { return drawing().pixelAt(x, y); }

bool savePng(const std::string& path) {
  std::string error;
  return writePicture(path, picture::kPng, error);
}

long updateCount() { return state().updates; }

std::string fonts() { return drawing().fontsInUse(); }

bool windowOpen() { return state().open; }

const std::vector<Event>& events() { return state().log; }

void clearEvents() { state().log.clear(); }

void presentNow() {
  if (state().window) window().present();
}

}  // namespace offscreen

#ifdef CANVAS_LEAK_CHECKER_HOOKS
// Under the leak checker: fontconfig loses a little memory while it reads its
// configuration, and D-Bus (reached by SDL) keeps some until the process ends. Neither is
// ours to free; the checker is told so, and keeps watching everything else.
// The sanitizer runtime looks these two up by name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif  // CANVAS_LEAK_CHECKER_HOOKS
