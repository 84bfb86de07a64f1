#include <iostream>

#include "cli/options.h"
#include "cli/output.h"
#include "plotter/graphplotter.h"

namespace {

constexpr cli::Program kPlotpad{
    "plotpad",
    "A graph plotter: asks on the console for a function and a range, then draws\n"
    "the function's curve in a window.",
    {},
    "With no option, the picture is drawn at the first click in the window, and the\n"
    "next click ends the program. In the window, the S key saves the picture as a PNG\n"
    "file, canvas-DATE-TIME.png, in the current folder.\n",
};

}  // namespace

int main(int argc, char** argv) {
  cli::checkOutputAtExit(kPlotpad.name);
  cli::Given given;
  if (auto status = cli::parse(kPlotpad, argc, argv, given, std::cout, std::cerr)) return *status;
  grapher();
  return 0;
}
