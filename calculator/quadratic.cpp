// placeholder until this part lands
#include "calculator/tools.h"
int quadratic() { return 0; }
