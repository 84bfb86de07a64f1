// The calculator's menu screens and main loop.
#pragma once

// The title of the calculator's window.
constexpr const char* kCalculatorTitle = "CALCULATOR";


int mainscreen();
int integrator1();
int differentiator();
int eqnsolver();

// The main loop: opens the window, follows the menus, runs at most one tool (tool_table.h),
// with its check when `check` is set (calcpad --check). Returns 0.
int calculatorMain(bool check = false);
