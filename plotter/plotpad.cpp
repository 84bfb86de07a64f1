#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/syntax.h"
#include "expression/language.h"
#include "plotter/graphplotter.h"
#include "sampling/progress.h"

namespace {

constexpr cli::Option kOptions[] = {
    {"output", "FILE",
     "draw the picture into FILE instead of a window: PNG, SVG or PDF,\n"
     "by the name's ending (.png, .svg, .pdf); no display is needed"},
    cli::kSyntaxOption,
};
constexpr cli::Program kPlotpad{
    "plotpad",
    "A graph plotter: asks on the console for a function and a range, then draws\n"
    "the function's curve in a window.",
    kOptions,
    "With no option, the picture is drawn at the first click in the window, and the\n"
    "next click ends the program. In the window, the S key saves the picture as a PNG\n"
    "file, canvas-DATE-TIME.png, in the current folder.\n"
    "\n"
    "Before that click the picture can be explored; each new view is the plot of its\n"
    "range typed anew, and its range is written on standard error:\n"
    "  mouse wheel      zoom in or out by 2 about the point under the pointer\n"
    "  + (or =) and -   zoom in or out about the middle of the frame\n"
    "  drag             pan: press, move 3 pixels or more, release\n"
    "  Left and Right   pan by a tenth of the range\n"
    "  r or Home        back to the range as typed\n"
    "While the pointer is inside the frame, x and f(x) under it show above the frame.\n"
    "Escape, q or closing the window end the program as the click does.\n"
    "\n"
    "With --output, the same questions are asked and the picture the window would show\n"
    "is written to FILE. For example:\n"
    "  printf 'sin(\\n0 6.28\\n' | plotpad --output sine.png\n",
    language::help,  // the function language, last
};

// The plot without a window: the canvas stays off screen, the first click comes at once,
// and at the second the finished picture (the one the window shows) is saved.
int plotToFile(const std::string& path) {
  offscreen::enable(true);
  int waits = 0;
  std::optional<std::string> error;  // set once the picture was due
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    if (++waits == 2) {
      std::string why;
      error = savePicture(path, why) ? "" : why;
    }
    return std::pair{0, 0};
  });
  grapher(std::cin, std::cout);
  offscreen::setClickScript(nullptr);  // it refers to this function's locals
  if (!error) {                        // the dialogue refused the answers (its reason is on standard output)
    std::cerr << kPlotpad.name << ": nothing to draw, so " << path << " was not written\n";
    return 1;
  }
  if (!error->empty()) {
    std::cerr << kPlotpad.name << ": cannot write " << path << ": " << *error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  cli::checkOutputAtExit(kPlotpad.name);
  ProgressLine::setDelayVariable("PLOTPAD_PROGRESS_DELAY");
  cli::Given given;
  if (auto status = cli::parse(kPlotpad, argc, argv, given, std::cout, std::cerr)) return *status;
  if (auto status = cli::takeSyntax(kPlotpad, given, std::cerr)) return *status;
  if (auto output = given.find("output"); output != given.end()) {
    if (!pictureFormatKnown(output->second))
      return cli::usageError(kPlotpad,
                             "cannot tell the picture format of '" + output->second +
                                 "': the name must end in .png, .svg or .pdf",
                             std::cerr);
    // A file that cannot be written is told before the questions, not after the scan.
    if (std::string why; !pictureWritable(output->second, why)) {
      std::cerr << kPlotpad.name << ": cannot write " << output->second << ": " << why << '\n';
      return 1;
    }
    return plotToFile(output->second);
  }
  setWindowlessUse("plotpad --output FILE");
  grapher();
  return 0;
}
