// placeholder until this part lands
#include "calculator/menu.h"
#include "calculator/tools.h"
int calculatorMain() { return 0; }
