// What a picture's style and its further curves cost: plotpad's picture of sin( over
// [0, 6.28] drawn off screen (its data made from the function, then painted), in the classic
// style and in the clear style, with the derivative, and with 1, 2, 4 and 8 further
// functions. The runs of the configurations are interleaved, 15 turns; the medians are
// reported.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/report.h"
#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/function.h"
#include "plotter/graphplotter.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Config {
  std::string name;
  PlotOptions options;
};

PlotOptions options(graph::Style style, int also, bool derivative) {
  static const char* const kAlso[] = {"cos(", "sin(^2(", "2*sin(", "cos(^2(", "^2(", "^3(", "sin(cos(", "e^(sin("};
  PlotOptions o;
  o.style = style;
  for (int k = 0; k < also; ++k) o.also.push_back(Function::ofWords(kAlso[k]));
  o.derivative = derivative;
  return o;
}

}  // namespace

int main() {
  offscreen::enable(true);
  initCanvas(kPlotterTitle, 500, 500);
  const Function typed = Function::ofWords("sin(");
  PlotView view;
  makeView(typed.compiled(), 0, 6.28, view);
  std::vector<Config> configs;
  configs.push_back({"classic", options(graph::Style::classic, 0, false)});
  configs.push_back({"clear", options(graph::Style::clear, 0, false)});
  configs.push_back({"clear, --derivative", options(graph::Style::clear, 0, true)});
  for (int n : {1, 2, 4, 8})
    configs.push_back({"clear, " + std::to_string(n) + " --also", options(graph::Style::clear, n, false)});
  configs.push_back({"classic, 8 --also", options(graph::Style::classic, 8, false)});
  std::vector<std::vector<double>> times(configs.size());
  for (int turn = 0; turn < 15; ++turn)
    for (std::size_t c = 0; c < configs.size(); ++c) {
      PlotPicture picture(typed, configs[c].options);
      clearPicture();
      const double t0 = now();
      picture.draw(typed.compiled(), view);
      times[c].push_back(now() - t0);
      picture.remove();
    }
  std::vector<double> ms;
  for (const auto& t : times) ms.push_back(median(t) * 1e3);
  for (std::size_t c = 0; c < configs.size(); ++c)
    std::printf("picture of sin( [0,6.28], %s: %.2f ms\n", configs[c].name.c_str(), ms[c]);
  report("picture sin( [0,6.28] classic ms", ms[0], 0, 0, 0, "", false);
  report("picture sin( [0,6.28] clear ms (/ classic)", ms[1], ms[0], 0, ms[1] / ms[0], "", false);
  report("picture: the derivative adds ms (clear)", ms[2] - ms[1], 0, 0, 0, "", false);
  report("picture: each --also adds ms (clear, of 8)", (ms[6] - ms[1]) / 8, 0, 0, 0, "", false);
  report("picture: each --also adds ms (classic, of 8)", (ms[7] - ms[0]) / 8, 0, 0, 0, "", false);
  closeCanvas();
  return 0;
}
