// placeholder until this part lands
#include "calculator/tools.h"
int cubic() { return 0; }
