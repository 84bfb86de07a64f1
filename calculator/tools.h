// The calculator's console tools. Each runs its whole dialogue on standard input and
// standard output, and returns what it read and printed; the main loop calls one of them
// after the window has closed. The table of tools (tool_table.h) lists them.
#pragma once

#include "console/results.h"

DifferentiatorResult derivative();

IntegratorResult integrator();
IntegratorResult definiteIntegral();
IntegratorResult area();

QuadraticResult quadratic();

CubicResult cubic();
CubicResult cubic(double a, double b, double c, double d);
double findRoot(double a, double b, double c, double d, double startPoint);
double eval(double x, double a, double b, double c, double d);
