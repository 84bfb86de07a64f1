// Where the tests click calcpad's menus: a point inside each entry of the main menu, and the
// points of the sub-menus (their first entry, the cubic's, and "Return to Main Menu").
#pragma once

#include "tests/support/clicks.h"

namespace menupoints {

constexpr Click kGraphPlotter{240, 150}, kDifferentiation{240, 200}, kIntegrator{240, 250},
    kEquationSolver{240, 300}, kExit{400, 400}, kMiss{5, 5};
constexpr Click kFirstEntry{240, 150}, kCubicEntry{240, 200}, kReturn{400, 400};

}  // namespace menupoints
