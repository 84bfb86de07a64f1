/*
 * Asks for a function and a range on the console and plots the curve, in a window or, with
 * --output, into a picture file. The options are first gathered into an optional y range and a
 * PlotOptions, and a value that cannot be used ends the run before the dialogue begins. Both ways
 * then call grapher; the file way keeps the canvas off screen and supplies the clicks itself,
 * saving the picture at the second. A file run's exit status tells whether the picture was
 * written.
 */
#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "canvas/picture_formats.h"
#include "cli/options.h"
#include "cli/output.h"
#include "console/answers.h"
#include "cli/syntax.h"
#include "expression/language.h"
#include "graph/plot.h"
#include "plotter/graphplotter.h"
#include "sampling/progress.h"

namespace {

using picture::Format;

// The formats' names and endings come from their table.
const std::string kOutputHelp = "draw the picture into FILE instead of a window:\n" +
                                picture::list(&Format::name, " or ") + ", by the name's ending\n(" +
                                picture::list(&Format::extension, ", ") + "); no display is needed";
// Points into kOutputHelp, which therefore has to be defined above it and live as long as the
// table. In the trailing numbers, the 2 of --y-range is its count of values, LOW and HIGH, and
// kMostAlso limits how often --also may be given.
const cli::Option kOptions[] = {
    {"output", "FILE", kOutputHelp.c_str()},
    {"y-range", "LOW HIGH",
     "draw with LOW on the frame's bottom edge and HIGH on its\n"
     "top (the curve is cut at the frame), in the window or with\n"
     "--output",
     0, 2},
    {"style", "NAME",
     "draw in the style NAME: classic (the default), the red\n"
     "frame with five ticks at the curve's samples; or clear:\n"
     "round ticks on both axes, a grid, the axes, a legend,\n"
     "y fitted to the bulk of the values past a pole"},
    {"also", "TEXT",
     "draw the function TEXT too (in the dialogue's syntax),\n"
     "in a colour of its own, in the legend; up to 8 times",
     0, 1, static_cast<int>(kMostAlso)},
    {"derivative", nullptr,
     "draw the function's derivative too, dashed: automatic\n"
     "differentiation at each point, broken where it does\n"
     "not exist"},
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
    "  r or Home        back to the view as typed, x and y\n"
    "The y range is the values' own unless chosen:\n"
    "  Shift+wheel      zoom y in or out by 2 about the value at the pointer's row\n"
    "  Shift+drag       pan y\n"
    "  f                fit y to the bulk of the values, without a pole's far ones\n"
    "A view with a y range of its own writes it after its range on standard error;\n"
    "plotpad --y-range with the same numbers draws the same picture. When a few\n"
    "values near a pole set the scale and crowd the curve, standard error says so.\n"
    "While the pointer is inside the frame, x and f(x) under it show above the frame.\n"
    "Escape, q or closing the window end the program as the click does.\n"
    "\n"
    "With --output, the same questions are asked and the picture the window would show\n"
    "is written to FILE. For example:\n"
    "  printf 'sin(\\n0 6.28\\n' | plotpad --output sine.png\n"
    "  printf 'sin(\\n-3 3\\n' | plotpad --style clear --derivative --also 'cos(' \\\n"
    "      --output sine.svg\n",
    language::help,  // the function language, last
};

// The plot without a window: the canvas stays off screen, the first click comes at once,
// and at the second the finished picture (the one the window shows) is saved.
int plotToFile(const std::string& path, const std::optional<YRange>& y, const PlotOptions& options) {
  offscreen::enable(true);
  int waits = 0;
  // Still unset after the dialogue means the second click was never asked for; an empty text means
  // the picture was saved, and other text is the reason it was not.
  std::optional<std::string> error;  // set once the picture was due
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    // Counts the requests for a click. The first answer starts the drawing; at the second the
    // picture is complete and still on the canvas, so it is saved before the click that ends the
    // plot is returned.
    if (++waits == 2) {
      std::string why;
      error = savePicture(path, why) ? "" : why;
    }
    return std::pair{0, 0};
  });
  grapher(std::cin, std::cout, y, options);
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

// The value of --y-range: two numbers, LOW below HIGH, of a finite scale.
std::optional<YRange> yRangeOf(const std::string& value) {
  std::istringstream in(value);
  // The classic locale fixes the decimal point whatever the global locale is: "0 2.5" reads as 0
  // and 2.5, while in "0 2,5" reading stops at the comma and the leftover text makes the value
  // refused.
  in.imbue(std::locale::classic());
  YRange y;
  // Skipping blanks must reach the end of the text, so "0 1 " passes and "0 1 x" does not. Only
  // eof() is examined there, because after "0 1" the end has already been met and skipping further
  // may set the fail bit.
  if (!(in >> y.low >> y.high) || !(in >> std::ws).eof() || checkYRange(y) != RangeProblem::none)
    return std::nullopt;
  return y;
}

// Reads the text of an --also as the dialogue reads a function (the limit on its length, the
// usual notation's faults, the note on characters outside the language), into the options;
// the status of a usage error when it cannot be read.
std::optional<int> readAlso(const std::string& text, PlotOptions& options) {
  std::istringstream in(text);
  std::ostringstream why;
  std::optional<Function> f = readFunction(in, why, std::cerr);
  std::string problem = why.str();
  // Text left after the function is refused: in "sin( cos(" the second word remains. This message
  // replaces any that readFunction wrote.
  if (f && !(in >> std::ws).eof()) problem = "it holds a blank: a function of the function language is one word";
  // A message refuses the text even when a function came back, so both are tested.
  if (!f || !problem.empty()) {
    const std::string said = "Bad input.";
    // Trims the dialogue's wording to fit inside a usage error. Searching backwards from position
    // 0 can match only at the start, so the same words further on are kept.
    if (problem.rfind(said, 0) == 0) problem.erase(0, said.size());
    if (!problem.empty() && problem.back() == '\n') problem.pop_back();
    return cli::usageError(kPlotpad, "cannot read the function '" + text + "' of --also: " + problem, std::cerr);
  }
  options.also.push_back(std::move(*f));
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  cli::checkOutputAtExit(kPlotpad.name);
  ProgressLine::setDelayVariable("PLOTPAD_PROGRESS_DELAY");
  cli::Given given;
  if (auto status = cli::parse(kPlotpad, argc, argv, given, std::cout, std::cerr)) return *status;
  if (auto status = cli::takeSyntax(kPlotpad, given, std::cerr)) return *status;
  std::optional<YRange> y;
  if (auto range = given.find("y-range"); range != given.end()) {
    y = yRangeOf(range->second);
    if (!y)
      return cli::usageError(kPlotpad,
                             "the y range must be two numbers, LOW below HIGH, and a finite span: '" +
                                 range->second + "'",
                             std::cerr);
  }
  PlotOptions options;
  if (auto style = given.find("style"); style != given.end()) {
    const graph::StyleRow* row = graph::styleNamed(style->second);
    if (!row) return cli::usageError(kPlotpad, "unknown style '" + style->second + "': the styles are classic and clear", std::cerr);
    options.style = row->style;
  }
  // The texts are read in turn and the first that fails ends the run, so grapher starts only with
  // a complete list.
  for (const std::string& text : cli::values(given, "also")) {
    if (auto status = readAlso(text, options)) return *status;
  }
  options.derivative = given.count("derivative") > 0;
  if (auto output = given.find("output"); output != given.end()) {
    if (!pictureFormatKnown(output->second))
      return cli::usageError(kPlotpad,
                             "cannot tell the picture format of '" + output->second +
                                 "': the name must end in " + picture::list(&Format::extension, " or "),
                             std::cerr);
    // A file that cannot be written is told before the questions, not after the scan.
    if (std::string why; !pictureWritable(output->second, why)) {
      std::cerr << kPlotpad.name << ": cannot write " << output->second << ": " << why << '\n';
      return 1;
    }
    return plotToFile(output->second, y, options);
  }
  // Reached only for a window run, since the --output branch returns in each of its cases.
  setWindowlessUse("plotpad --output FILE");
  grapher(y, options);
  return 0;
}
