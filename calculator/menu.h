// The calculator's menu screens and main loop.
#pragma once

// The title of the calculator's window.
constexpr const char* kCalculatorTitle = "CALCULATOR";


int mainscreen();
int integrator1();
int differentiator();
int eqnsolver();

// The main loop: opens the window and follows the menus, by clicks or keys. A tool entry
// closes the window and runs the tool (tool_table.h), with its check when `check` is set
// (calcpad --check). Without `repeat` the run ends there; with it (calcpad --repeat) the
// main menu comes back after each tool, and after "Graph Plotter", until "EXIT" or the
// window is closed. Returns the exit status: 1 when a tool refused an answer, else 0.
int calculatorMain(bool check = false, bool repeat = false);
