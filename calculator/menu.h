// The calculator's menu screens and main loop.
#pragma once

#include <span>
#include <string_view>

#include "calculator/tool.h"

int mainscreen();
int integrator1();
int differentiator();
int eqnsolver();

// The main loop: opens the window, follows the menus, runs at most one tool. Returns 0.
int calculatorMain();

// The console tools the sub-menus lead to, in the order of the menus: differentiator,
// integrator, quadratic, cubic.
std::span<const Tool> calculatorTools();
// The tool of that name, or nullptr.
const Tool* findTool(std::string_view name);
// How the main loop runs the tool chosen from a menu: by default the tool's own run; with
// calcpad --check, through the check.
void runToolsWith(void (*runner)(const Tool&));
