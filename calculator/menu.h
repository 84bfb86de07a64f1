// The calculator's menu screens and main loop.
#pragma once

int mainscreen();
int integrator1();
int differentiator();
int eqnsolver();

// The main loop: opens the window, follows the menus, runs at most one tool. Returns 0.
int calculatorMain();
