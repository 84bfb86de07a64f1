// Runs one console tool of the calculator on the process's real standard input and
// output, without the menus: the bad-input tests feed every prompt of every dialogue.
#include <cstring>
#include <iostream>

#include "calculator/tools.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dialogue_driver derivative|integrator|quadratic|cubic\n";
    return 2;
  }
  const char* tool = argv[1];
  if (std::strcmp(tool, "derivative") == 0) {
    derivative();
  } else if (std::strcmp(tool, "integrator") == 0) {
    integrator();
  } else if (std::strcmp(tool, "quadratic") == 0) {
    quadratic();
  } else if (std::strcmp(tool, "cubic") == 0) {
    cubic();
  } else {
    std::cerr << "dialogue_driver: unknown tool " << tool << "\n";
    return 2;
  }
  return 0;
}
