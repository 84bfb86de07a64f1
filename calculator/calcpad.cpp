#include "calculator/menu.h"

int main() { return calculatorMain(); }
