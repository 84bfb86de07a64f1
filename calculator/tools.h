// The calculator's console tools. Each runs its whole dialogue on standard input and
// standard output; the main loop calls one of them after the window has closed.
#pragma once

void derivative();

void integrator();
void definiteIntegral();
void area();

int quadratic();

int cubic();
void cubic(double a, double b, double c, double d);
double findRoot(double a, double b, double c, double d, double startPoint);
double eval(double x, double a, double b, double c, double d);
