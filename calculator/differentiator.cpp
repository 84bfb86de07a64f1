// placeholder until this part lands
#include "calculator/tools.h"
void derivative() {}
