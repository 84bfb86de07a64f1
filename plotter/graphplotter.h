// The graph plotter: reads a function text and a range, scans it, and draws the curve.
#pragma once

void grapher();
