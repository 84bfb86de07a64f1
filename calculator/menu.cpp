// The calculator's four menu screens and its main loop.
//
// Every screen is described by two tables: the shapes it draws (in order of creation)
// and the click regions it answers to (in order of testing). One routine builds any
// screen from its tables, waits for a click and maps it to a choice code.
#include "calculator/menu.h"

#include <deque>
#include <iostream>
#include <span>
#include <variant>
#include <vector>

#include "calculator/tool_table.h"
#include "canvas/canvas.h"
#include "console/dialogue.h"
#include "console/output_watch.h"

namespace {

// A colour as the screen tables give it: none (the canvas default), a name, or components.
struct Paint {
  enum Kind { None, Named, Components } kind = None;
  const char* name = nullptr;
  int r = 0, g = 0, b = 0;
};
constexpr Paint kDefault{};
constexpr Paint named(const char* name) { return {Paint::Named, name, 0, 0, 0}; }
constexpr Paint rgb(int r, int g, int b) { return {Paint::Components, nullptr, r, g, b}; }

// A rectangle (centre, width, height; always filled) or a text (reference point, message).
struct ShapeSpec {
  enum Kind { Rect, Label } kind;
  double x, y;
  double w, h;          // rectangles only
  const char* message;  // texts only
  Paint paint;
};
constexpr ShapeSpec rect(double x, double y, double w, double h, Paint p) {
  return {ShapeSpec::Rect, x, y, w, h, nullptr, p};
}
constexpr ShapeSpec text(double x, double y, const char* message, Paint p = kDefault) {
  return {ShapeSpec::Label, x, y, 0, 0, message, p};
}

// Inclusive pixel bounds and the code a click inside returns.
struct Region {
  int x0, x1, y0, y1;
  int code;
};

struct Screen {
  std::span<const ShapeSpec> shapes;
  std::span<const Region> regions;
  bool setsTextStyle;  // the main menu sets the script typeface before drawing
  bool repeatsOnMiss;  // sub-menus build a copy of themselves over a missed click
};

// ---- Main menu --------------------------------------------------------------------
constexpr ShapeSpec kMainShapes[] = {
    rect(250, 250, 500, 500, named("red")),
    text(250, 50, "****CALCULATOR****", named("red")),
    rect(160, 150, 10, 10, named("yellow")),
    text(240, 150, "Graph Plotter", named("red")),
    rect(160, 200, 10, 10, named("yellow")),
    text(240, 200, "Differentiation", named("red")),
    rect(160, 250, 10, 10, named("yellow")),
    text(240, 250, "Integrator", named("red")),
    rect(160, 300, 10, 10, named("yellow")),
    text(240, 300, "Equation solver", named("red")),
    rect(360, 400, 5, 5, named("yellow")),
    text(400, 400, "EXIT", named("red")),
    text(250, 350, "->Click on the function to select"),
};
constexpr Region kMainRegions[] = {
    {151, 319, 141, 159, 1},  // Graph Plotter
    {151, 319, 191, 209, 2},  // Differentiation
    {151, 319, 241, 259, 3},  // Integrator
    {151, 319, 296, 304, 4},  // Equation solver (a narrower band)
    {356, 409, 391, 409, 5},  // EXIT
};

// ---- Sub-menus ---------------------------------------------------------------------
// Each is its background and title, then the entries of its tools (tool_table.h), each a
// marker square and a label, and last "Return to Main Menu". A tool entry returns its place
// among the sub-menu's entries counted from 1, passing over 3, the code of the return.
constexpr int kReturnCode = 3;
// What a screen returns when its window was closed.
constexpr int kClosed = -1;

struct SubMenuFrame {
  SubMenu menu;
  ShapeSpec background, title;
  int returnRight;  // where the return entry's region ends on the right
};

constexpr SubMenuFrame kIntegratorFrame{SubMenu::integrator, rect(250, 250, 500, 500, rgb(255, 165, 0)),
                                        text(250, 50, "INTEGRATOR"), 489};
constexpr SubMenuFrame kDifferentiatorFrame{SubMenu::differentiator,
                                            rect(250, 250, 500, 500, rgb(102, 0, 102)),
                                            text(250, 50, "~~~~DIFFERENTIATOR~~~~"), 449};
constexpr SubMenuFrame kEqnSolverFrame{SubMenu::equationSolver, rect(250, 250, 500, 500, rgb(218, 165, 32)),
                                       text(250, 50, ">>>>EQUATION SOLVER<<<<"), 449};

// The tools of a sub-menu, in the order of the table.
std::vector<const Tool*> toolsOf(SubMenu menu) {
  std::vector<const Tool*> tools;
  for (const Tool& t : calculatorTools())
    if (t.entry.menu == menu) tools.push_back(&t);
  return tools;
}

int entryCode(std::size_t k) { return int(k) + 1 < kReturnCode ? int(k) + 1 : int(k) + 2; }

// A sub-menu's shapes and regions, built from its frame and its tools' entries.
struct SubMenuScreen {
  std::vector<ShapeSpec> shapes;
  std::vector<Region> regions;
};

SubMenuScreen subMenuScreen(const SubMenuFrame& f) {
  SubMenuScreen s{{f.background, f.title}, {}};
  const std::vector<const Tool*> tools = toolsOf(f.menu);
  for (std::size_t k = 0; k < tools.size(); ++k) {
    const MenuEntry& e = tools[k]->entry;
    s.shapes.push_back(rect(e.marker, e.y, 5, 5, named("yellow")));
    s.shapes.push_back(text(240, e.y, e.label));
    s.regions.push_back({e.x0, e.x1, e.y0, e.y1, entryCode(k)});
  }
  s.shapes.push_back(rect(280, 400, 5, 5, named("yellow")));
  s.shapes.push_back(text(400, 400, "Return to Main Menu"));
  s.regions.push_back({281, f.returnRight, 391, 409, kReturnCode});
  return s;
}

// The tool a sub-menu's code selects, or nullptr.
const Tool* toolAt(SubMenu menu, int code) {
  const std::vector<const Tool*> tools = toolsOf(menu);
  for (std::size_t k = 0; k < tools.size(); ++k)
    if (entryCode(k) == code) return tools[k];
  return nullptr;
}

constexpr Screen kMainMenu{kMainShapes, kMainRegions, true, false};

Color toColor(const Paint& p) { return p.kind == Paint::Named ? COLOR(p.name) : COLOR(p.r, p.g, p.b); }

// The live shapes of one showing of a screen, in order of creation. A deque never moves
// its elements, so the shapes (which cannot move) stay put while more are added.
using LiveShapes = std::deque<std::variant<Rectangle, Text>>;

void addShape(LiveShapes& live, const ShapeSpec& s) {
  if (s.kind == ShapeSpec::Rect) {
    auto& r = std::get<Rectangle>(live.emplace_back(std::in_place_type<Rectangle>, s.x, s.y, s.w, s.h));
    r.setColor(toColor(s.paint));
    r.setFill(true);
  } else {
    auto& t = std::get<Text>(live.emplace_back(std::in_place_type<Text>, s.x, s.y, s.message));
    if (s.paint.kind != Paint::None) t.setColor(toColor(s.paint));
  }
}

// Takes the shapes off the canvas, newest first.
void removeNewestFirst(LiveShapes& live) {
  while (!live.empty()) live.pop_back();
}

int pickRegion(std::span<const Region> regions, int x, int y) {
  for (const Region& r : regions)
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return r.code;
  return 0;
}

// The keyboard's focus on a screen: none until Up, Down or Tab first moves it, then on one
// of the regions, shown by a frame around it, black outside and white inside, that reads on
// any background.
class Focus {
 public:
  explicit Focus(std::span<const Region> regions) : regions_(regions) {}

  // Down and Tab move to the next entry (from none: the first), Up and Shift+Tab to the one
  // before (from none: the last), each round the end.
  void move(bool forward) {
    const int n = static_cast<int>(regions_.size());
    if (n == 0) return;
    at_ = at_ < 0 ? (forward ? 0 : n - 1) : (at_ + (forward ? 1 : n - 1)) % n;
    frame_.clear();
    const Region& r = regions_[static_cast<std::size_t>(at_)];
    for (const auto& [margin, colour] : {std::pair{2, "black"}, std::pair{1, "white"}}) {
      // Centre and size for an outline on the pixels margin outside the region's bounds.
      Rectangle& edge = frame_.emplace_back((r.x0 + r.x1 + 1) / 2.0, (r.y0 + r.y1 + 1) / 2.0,
                                            r.x1 - r.x0 + 1 + 2 * margin, r.y1 - r.y0 + 1 + 2 * margin);
      edge.setColor(COLOR(colour));
      edge.setFill(false);
    }
  }
  // The code of the entry in focus, or 0 for none.
  int chosen() const { return at_ < 0 ? 0 : regions_[static_cast<std::size_t>(at_)].code; }

 private:
  std::span<const Region> regions_;
  int at_ = -1;
  std::deque<Rectangle> frame_;
};

// What a key does on a screen: the code it chooses, or 0 when it chooses nothing.
int keyChoice(const Screen& screen, const Input& in, Focus& focus) {
  switch (in.key) {
    case Key::down:
      focus.move(true);
      return 0;
    case Key::up:
      focus.move(false);
      return 0;
    case Key::tab:
      focus.move(!in.shift);
      return 0;
    case Key::enter:
    case Key::space:
      return focus.chosen();
    case Key::digit1:
    case Key::digit2:
    case Key::digit3:
    case Key::digit4:
    case Key::digit5:
      // The main menu's entries, in order.
      if (screen.repeatsOnMiss) return 0;
      for (const Region& r : screen.regions)
        if (r.code == static_cast<int>(in.key) - static_cast<int>(Key::digit1) + 1) return r.code;
      return 0;
    default:
      return 0;
  }
}

// Waits for a choice on the screen: a click (its region's code, 0 for a miss) or a key that
// chooses; kClosed when the window was closed (by its close button, q, or Escape on the
// main menu: on a sub-menu Escape goes back to the main menu).
int waitChoice(const Screen& screen) {
  Focus focus(screen.regions);
  discardInput();
  for (;;) {
    const Input in = waitInput();
    if (in.kind == Input::Kind::press) return pickRegion(screen.regions, in.x, in.y);
    if (in.kind == Input::Kind::closed)
      return in.key == Key::escape && screen.repeatsOnMiss ? kReturnCode : kClosed;
    if (in.kind == Input::Kind::key)
      if (const int code = keyChoice(screen, in, focus)) return code;
  }
}

// Builds the screen, waits for one choice and returns its code. A missed click returns 0
// on a screen that does not repeat; a repeating screen builds a copy of itself over this
// one and returns what the copy returns.
int showScreen(const Screen& screen) {
  if (screen.setsTextStyle) settextstyle(5, 0, 2);
  LiveShapes live;
  for (const ShapeSpec& s : screen.shapes) addShape(live, s);

  int code = waitChoice(screen);
  if (code == 0 && screen.repeatsOnMiss) code = showScreen(screen);  // over this copy
  removeNewestFirst(live);
  return code;
}

int showSubMenu(const SubMenuFrame& frame) {
  const SubMenuScreen s = subMenuScreen(frame);
  return showScreen({s.shapes, s.regions, false, true});
}

// What a sub-menu led to.
enum class Led { mainMenu, tool, closed };

// A sub-menu is shown; a tool entry closes the window and runs the tool's dialogue once.
Led runFromSubMenu(const SubMenuFrame& frame, bool check, RunStatus& status) {
  const int code = showSubMenu(frame);
  if (code == kClosed) return Led::closed;
  const Tool* tool = toolAt(frame.menu, code);
  if (!tool) return Led::mainMenu;
  closeCanvas();
  runTool(*tool, check, false, status);
  return Led::tool;
}

}  // namespace

int mainscreen() { return showScreen(kMainMenu); }
int integrator1() { return showSubMenu(kIntegratorFrame); }
int differentiator() { return showSubMenu(kDifferentiatorFrame); }
int eqnsolver() { return showSubMenu(kEqnSolverFrame); }

int calculatorMain(bool check, bool repeat) {
  RunStatus status;
  WatchedOutput out(std::cout);
  initCanvas(kCalculatorTitle, 500, 500);
  for (;;) {
    int step1 = mainscreen();
    Led led = Led::mainMenu;
    if (step1 == 3) {
      led = runFromSubMenu(kIntegratorFrame, check, status);
    } else if (step1 == 2) {
      led = runFromSubMenu(kDifferentiatorFrame, check, status);
    } else if (step1 == 1) {
      std::cout << "It is in the other program";
      if (!repeat) return status.status();
      out.endLine();
    } else if (step1 == 4) {
      led = runFromSubMenu(kEqnSolverFrame, check, status);
    } else if (step1 == 5 || step1 == kClosed) {
      return status.status();
    }
    if (led == Led::closed) return status.status();
    if (led == Led::tool) {
      if (!repeat) return status.status();
      // Asking again: the rest of a refused answer's line goes, and the main menu comes back.
      dialogue::recover(std::cin);
      out.endLine();
      std::cout.flush();
      initCanvas(kCalculatorTitle, 500, 500);
    }
    // Anything else (a miss on the main menu, "Return to Main Menu") shows the main menu again.
  }
}
