// placeholder until this part lands
#include "plotter/graphplotter.h"
void grapher() {}
