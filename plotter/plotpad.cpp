#include "plotter/graphplotter.h"

int main() {
  grapher();
  return 0;
}
