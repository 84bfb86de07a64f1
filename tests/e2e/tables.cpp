// The tables the end-to-end tests take their lists from, printed for the scripts:
//   e2e_tables tools    one line a tool: NAME MAIN_ENTRY X Y PLACE, where MAIN_ENTRY is the
//                       main menu's entry (2 to 4) of its sub-menu, (X, Y) the middle of its
//                       entry there, PLACE its place among the sub-menu's entries (from 1)
//   e2e_tables formats  one line a picture format: ENDING NAME (the ending without its dot)
#include <cstdio>
#include <map>
#include <string>

#include "calculator/tool_table.h"
#include "canvas/picture_formats.h"

int main(int argc, char** argv) {
  const std::string what = argc == 2 ? argv[1] : "";
  if (what == "tools") {
    // The main menu's entries of the sub-menus, as the main loop follows them.
    const std::map<SubMenu, int> mainEntry = {
        {SubMenu::differentiator, 2}, {SubMenu::integrator, 3}, {SubMenu::equationSolver, 4}};
    std::map<SubMenu, int> places;
    for (const Tool& t : calculatorTools())
      std::printf("%.*s %d %d %d %d\n", static_cast<int>(t.name.size()), t.name.data(), mainEntry.at(t.entry.menu),
                  (t.entry.x0 + t.entry.x1) / 2, (t.entry.y0 + t.entry.y1) / 2, ++places[t.entry.menu]);
    return 0;
  }
  if (what == "formats") {
    for (const picture::Format& f : picture::kFormats)
      std::printf("%.*s %.*s\n", static_cast<int>(f.extension.size() - 1), f.extension.data() + 1,
                  static_cast<int>(f.name.size()), f.name.data());
    return 0;
  }
  std::fprintf(stderr, "usage: e2e_tables tools|formats\n");
  return 2;
}
