// Where the plot sits in its 500 x 500 window: a square frame with the curve inside it and
// the number labels outside it, below and to the left.
#pragma once

// The frame's left column and top row.
inline constexpr double kFrameStart = 50;
// The frame's right column and bottom row.
inline constexpr double kFrameEnd = 450;
// The frame's side, kFrameEnd - kFrameStart: the pixels across which the plotted range is
// spread, and those up which the span of values is spread.
inline constexpr double kFrameSize = 400;
// The row on which the x labels are centred, below the frame.
inline constexpr double kLabelRow = 475;
// The column on which the y labels are centred, left of the frame.
inline constexpr double kLabelColumn = 25;
// The sweep takes two samples per pixel column; a tick falls on every this many samples
// (every 100 columns), counted from the first sample.
inline constexpr int kSamplesPerTick = 200;
