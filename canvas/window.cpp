// The real window, the window module: SDL shows the composite picture and delivers the
// clicks. A wait blocks until the X server sends something on the program's connection or
// wakeInput is called, whichever comes first (the program's sleepUntilWoken): no polling. (SDL's
// own event wait is not used: while it waits, each event it takes sends a wake-up message
// to the window on a second connection, which can reach the server after the window is
// gone, and the error comes back when SDL, quitting, has put Xlib's default handler back,
// which ends the program.)
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "canvas/canvas_internal.h"
#include "canvas/modules.h"

namespace canvas_detail {

namespace {

const Host* given = nullptr;

// At most one frame per this many nanoseconds while the picture keeps changing;
// a waiting click always shows the whole picture first.
constexpr long long kFrameGapNs = 10'000'000;

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

[[noreturn]] void cannotOpen(const std::string& reason) {
  given->cannotOpenWindow(reason);
  std::exit(1);  // not reached: the program's own ends it, with its message
}

[[noreturn]] void closedByUser() {
  std::cout.flush();
  std::fflush(stdout);
  std::exit(0);
}

bool isSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The X window behind the SDL window. A window destroyed from outside (xdotool windowclose,
// a killed client of the window manager) is closed by the user too: SDL would otherwise
// trip over the missing window and Xlib's default error handler would end the program.
#if defined(SDL_VIDEO_DRIVER_X11)
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
Window xWindow = 0;
bool xWindowGone = false;
XErrorHandlerFn previousXHandler = nullptr;

bool xCreating = false;  // between asking for the window and knowing its id
Window closedXWindow = 0;

int onXError(Display* display, XErrorEvent* error) {
  // A window closed from outside while it is still being made shows up as an error about
  // a window or drawable that is no longer there.
  bool aboutMissingWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
  if ((xCreating && aboutMissingWindow) || (xWindow != 0 && (xWindowGone || error->resourceid == xWindow))) {
    xWindowGone = true;
    return 0;
  }
  // Requests about a window already closed can still be answered after closeCanvas.
  if (closedXWindow != 0 && error->resourceid == closedXWindow) return 0;
  // Any other error goes to the handler that was there before ours (once: should that
  // handler hand it back to us, the chain stops here).
  static bool passing = false;
  if (passing || !previousXHandler) return 0;
  passing = true;
  int result = previousXHandler(display, error);
  passing = false;
  return result;
}

// Called before the window is made: a window closed from outside at once must not end
// the program through Xlib's default error handler.
void watchXErrors() {
  xWindow = 0;
  xWindowGone = false;
  xCreating = true;
  // Xlib is already loaded with SDL; reach it without linking it ourselves.
  using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
  auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
  if (set) {
    XErrorHandlerFn old = set(onXError);
    if (old != onXError) previousXHandler = old;
  }
}

// The connection to the X server that the window's events come on (-1: none known), and
// Xlib's count of the events it holds for it, reading what has come (reached as
// XSetErrorHandler is).
int xConnection = -1;
Display* xDisplay = nullptr;
using EventsQueuedFn = int (*)(Display*, int);
EventsQueuedFn eventsQueued = nullptr;

// Whether Xlib holds events that SDL has not taken yet: then there is no waiting on the
// connection, which has handed them over already.
bool xEventsHeld() {
  return xDisplay && eventsQueued && eventsQueued(xDisplay, QueuedAfterFlush) > 0;
}

void watchXWindow(SDL_Window* window) {
  xCreating = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  xWindow = info.info.x11.window;
  xDisplay = info.info.x11.display;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  eventsQueued = reinterpret_cast<EventsQueuedFn>(dlsym(RTLD_DEFAULT, "XEventsQueued"));
  if (!eventsQueued) return;  // the wait then looks every few milliseconds
  xConnection = ConnectionNumber(xDisplay);
}

bool windowDestroyed(const SDL_Event& e) {
  if (xWindowGone) return true;
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != xWindow) return false;
  xWindowGone = true;
  return true;
}

// The window destroyed from outside: the server's answers to its destruction here (an
// error about a window that is no longer there) are taken by our handler now, before SDL
// puts the handler it found back and closes the connection.
void forgetXWindow() {
  using SyncFn = int (*)(Display*, int);
  auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
  if (xWindowGone && xDisplay && sync) sync(xDisplay, 0);
  closedXWindow = xWindow;
  xWindow = 0;
  xConnection = -1;
  xDisplay = nullptr;
}
bool xWindowIsGone() { return xWindowGone; }
#else
constexpr int xConnection = -1;
bool xEventsHeld() { return false; }
void watchXErrors() {}
void watchXWindow(SDL_Window*) {}
bool windowDestroyed(const SDL_Event&) { return false; }
void forgetXWindow() {}
bool xWindowIsGone() { return false; }
#endif

// The video subsystem on a display that shows windows, or the end of the program. Kept
// from the first call until the window closes.
bool videoUp = false;

// Sleeps until the X server sends something, wakeInput is called, or timeoutMs (-1: no
// limit) has passed. Without an X connection (another video driver) it looks every 5 ms.
void sleepForEvents(int timeoutMs) {
  if (xEventsHeld()) return;
  if (xConnection < 0) timeoutMs = timeoutMs < 0 ? 5 : std::min(timeoutMs, 5);
  given->sleepUntilWoken(xConnection, timeoutMs);
}

void openDisplay() {
  if (videoUp) return;
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) cannotOpen("no display (DISPLAY is not set)");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own framebuffer: a GL-backed one would recreate the window and, on a
  // server without a graphics card, costs more per frame.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  bool chose_x11 = false;
  if (isSet("DISPLAY") && !isSet("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    chose_x11 = true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string why = SDL_GetError();
    if (chose_x11)
      why = "cannot reach the display \"" + std::string(std::getenv("DISPLAY")) + "\" (" + why + ")";
    if (!(chose_x11 && isSet("WAYLAND_DISPLAY"))) cannotOpen(why);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannotOpen(why + "; " + SDL_GetError());
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    cannotOpen("no display (the \"" + name + "\" video driver shows nothing)");
  }
  videoUp = true;
}

void windowCreate(const std::string& title, int width, int height) {
  State& s = state();
  openDisplay();
  watchXErrors();
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_SHOWN);
  if (!s.window) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    cannotOpen(why);
  }
  SDL_StopTextInput();
  SDL_GetWindowSurface(s.window);  // makes the framebuffer now, before the window is watched
  watchXWindow(s.window);
  s.lastPresentNs = 0;
  if (xWindowIsGone()) closedByUser();
}

void windowClose() {
  State& s = state();
  if (!s.window) return;
  SDL_DestroyWindow(s.window);
  forgetXWindow();
  s.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  videoUp = false;
}

void windowPresent() {
  State& s = state();
  if (!s.window) return;
  int stride = 0;
  const unsigned char* pixels = given->drawing->compositePixels(stride);
  SDL_Surface* surface = xWindowIsGone() ? nullptr : SDL_GetWindowSurface(s.window);
  if (surface) {
    int w = std::min(surface->w, s.width), h = std::min(surface->h, s.height);
    // A shifted picture: the part that stays in view moves over, the strips it leaves are white.
    const int dx = std::clamp(s.shift, -w, w), dy = std::clamp(s.shiftY, -h, h);
    if (dx != 0 || dy != 0) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    bool locked = SDL_MUSTLOCK(surface) ? SDL_LockSurface(surface) == 0 : true;
    if (locked) {
      if (w - std::abs(dx) > 0 && h - std::abs(dy) > 0) {
        const auto* source = pixels +
                             static_cast<std::ptrdiff_t>(std::max(0, -dy)) * stride +
                             static_cast<std::ptrdiff_t>(std::max(0, -dx)) * 4;
        auto* target = static_cast<unsigned char*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(std::max(0, dy)) * surface->pitch +
                       static_cast<std::ptrdiff_t>(std::max(0, dx)) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(w - std::abs(dx), h - std::abs(dy), SDL_PIXELFORMAT_RGB888, source, stride,
                          surface->format->format, target, surface->pitch);
      }
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      SDL_UpdateWindowSurface(s.window);
    }
  }
  SDL_PumpEvents();
  s.lastPresentNs = nowNs();
  s.unshown = false;
}

void windowMaybePresent() {
  if (nowNs() - state().lastPresentNs >= kFrameGapNs) windowPresent();
}

void windowDiscardInput() {
  State& s = state();
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT || windowDestroyed(e) ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      s.closePending = true;
  }
}

// The keys waitInput reports, by SDL's key code; "=" is "+" without the shift key.
std::optional<Key> keyOf(SDL_Keycode code) {
  static constexpr std::pair<SDL_Keycode, Key> kKeys[] = {
      {SDLK_PLUS, Key::plus},   {SDLK_EQUALS, Key::plus},    {SDLK_KP_PLUS, Key::plus},
      {SDLK_MINUS, Key::minus}, {SDLK_KP_MINUS, Key::minus}, {SDLK_r, Key::r},
      {SDLK_HOME, Key::home},   {SDLK_LEFT, Key::left},      {SDLK_RIGHT, Key::right},
      {SDLK_UP, Key::up},       {SDLK_DOWN, Key::down},      {SDLK_f, Key::f},
      {SDLK_TAB, Key::tab},     {SDLK_RETURN, Key::enter},   {SDLK_KP_ENTER, Key::enter},
      {SDLK_SPACE, Key::space}, {SDLK_1, Key::digit1},       {SDLK_KP_1, Key::digit1},
      {SDLK_2, Key::digit2},    {SDLK_KP_2, Key::digit2},    {SDLK_3, Key::digit3},
      {SDLK_KP_3, Key::digit3}, {SDLK_4, Key::digit4},       {SDLK_KP_4, Key::digit4},
      {SDLK_5, Key::digit5},    {SDLK_KP_5, Key::digit5},
  };
  for (const auto& [sdl, key] : kKeys)
    if (sdl == code) return key;
  return std::nullopt;
}

// Whether a Shift key is down, as the key events taken so far tell (in their order: SDL's
// own keyboard state is already that of the last event queued, which may come after the
// mouse event at hand).
bool shiftHeld = false;

void followShift(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  if (e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT)
    shiftHeld = e.type == SDL_KEYDOWN;
  else
    shiftHeld = (e.key.keysym.mod & KMOD_SHIFT) != 0;
}

// The next event of any window, or false once the deadline (in nowNs's time; negative: none)
// has passed or wakeInput was called. The window is kept up to date meanwhile. Once SDL has
// taken every event Xlib holds and its own queue is empty, nothing but the server can bring
// one: the wait sleeps on the connection (and on wakeInput's counter) until then. (Not
// SDL_PollEvent: it stops at the end of the events it took last, before events taken since,
// while a picture was presented, and those would wait for the next event from the server.)
bool nextEvent(SDL_Event& e, long long deadline) {
  State& s = state();
  for (;;) {
    if (given->takeWake()) return false;
    if (s.unshown) windowPresent();
    SDL_PumpEvents();
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    int waitMs = -1;  // as long as it takes
    if (deadline >= 0) {
      const long long left = deadline - nowNs();
      if (left <= 0) return false;
      waitMs = static_cast<int>(std::min<long long>(1'000'000'000, (left + 999'999) / 1'000'000));
    }
    sleepForEvents(waitMs);
  }
}

// A key pressed: the S key saves the picture; Escape and q close; the explorer's keys are reported.
std::optional<Input> keyInput(const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_s) {
    if (!key.repeat) given->saveSnapshot();
    return std::nullopt;
  }
  if (key.keysym.sym == SDLK_ESCAPE) return Input{.kind = Input::Kind::closed, .key = Key::escape};
  if (key.keysym.sym == SDLK_q) return Input{.kind = Input::Kind::closed};
  if (auto k = keyOf(key.keysym.sym)) {
    Input in{.kind = Input::Kind::key};
    in.key = *k;
    in.shift = shiftHeld;
    return in;
  }
  return std::nullopt;
}

// What the window's own event tells the wait, if anything; a picture uncovered is shown again.
std::optional<Input> windowInput(const SDL_WindowEvent& w, Uint32 ours) {
  if (w.event == SDL_WINDOWEVENT_CLOSE) return Input{.kind = Input::Kind::closed};
  if (w.event == SDL_WINDOWEVENT_LEAVE && w.windowID == ours) return Input{.kind = Input::Kind::leave};
  if (w.event == SDL_WINDOWEVENT_FOCUS_LOST && w.windowID == ours) shiftHeld = false;
  if (w.event == SDL_WINDOWEVENT_EXPOSED || w.event == SDL_WINDOWEVENT_SHOWN ||
      w.event == SDL_WINDOWEVENT_RESTORED || w.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    windowPresent();
  return std::nullopt;
}

// The pointer's inputs in our window: presses inside the drawing area, releases, moves and
// the wheel, each with the Shift key's state.
std::optional<Input> pointerInput(const SDL_Event& e, Uint32 ours) {
  const State& s = state();
  using Kind = Input::Kind;
  auto at = [](Kind kind, int x, int y) { return Input{.kind = kind, .x = x, .y = y, .shift = shiftHeld}; };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.windowID == ours && e.button.x >= 0 && e.button.y >= 0 &&
          e.button.x < s.width && e.button.y < s.height)
        return at(Kind::press, e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.windowID == ours)
        return at(Kind::release, e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.windowID == ours) return at(Kind::motion, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.windowID == ours && e.wheel.y != 0) {
        Input in = at(Kind::wheel, e.wheel.mouseX, e.wheel.mouseY);
        in.notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        return in;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// One event as the wait reports it, if it reports it at all.
std::optional<Input> inputOf(const SDL_Event& e, Uint32 ours) {
  if (windowDestroyed(e) || e.type == SDL_QUIT) return Input{.kind = Input::Kind::closed};
  followShift(e);
  if (e.type == SDL_WINDOWEVENT) return windowInput(e.window, ours);
  if (e.type == SDL_KEYDOWN) return keyInput(e.key);
  return pointerInput(e, ours);
}

Input windowWaitInput(double timeoutSeconds) {
  State& s = state();
  const Uint32 ours = SDL_GetWindowID(s.window);
  const long long deadline =
      timeoutSeconds < 0 ? -1 : nowNs() + static_cast<long long>(std::min(timeoutSeconds, 1e6) * 1e9);
  for (;;) {
    if (s.closePending) return Input{.kind = Input::Kind::closed};
    SDL_Event e;
    if (!nextEvent(e, deadline)) return Input{};
    if (auto in = inputOf(e, ours)) return *in;
  }
}

// A click of the left button inside the window, as x * 65536 + y. What happened before the
// wait is dropped, but a close still counts; the close button, Escape and q close the
// window, which ends the program when closeEnds is set.
std::optional<int> windowWaitClick(bool closeEnds) {
  windowDiscardInput();
  windowPresent();
  for (;;) {
    const Input in = windowWaitInput(-1);
    if (in.kind == Input::Kind::closed) {
      if (closeEnds) closedByUser();
      return std::nullopt;
    }
    if (in.kind == Input::Kind::press) return in.x * 65536 + in.y;
  }
}

constexpr WindowModule kTable{
    openDisplay,  windowCreate,       windowClose,     windowPresent, windowMaybePresent,
    windowWaitClick, windowDiscardInput, windowWaitInput,
};

}  // namespace

State& state() { return *given->state; }

}  // namespace canvas_detail

extern "C" __attribute__((visibility("default"))) const canvas_detail::ModuleInfo* canvas_window_module(
    const canvas_detail::Host* host) {
  static constexpr canvas_detail::ModuleInfo kInfo = canvas_detail::moduleInfo(&canvas_detail::kTable);
  canvas_detail::given = host;
  return &kInfo;
}
