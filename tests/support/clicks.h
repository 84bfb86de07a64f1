// Clicks for the canvas's off-screen mode, taken from a queue.
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

using Click = std::pair<int, int>;

// While it lives, getClick takes its clicks from the queue, one per wait, after running
// onWait: the picture is complete then, the screen that waits is up (read its pixels,
// compare it with a golden picture). A wait with the queue empty ends as a window closed
// by the user would: getClick throws offscreen::ScriptEnded. `waits` counts the waits.
class ClickQueue {
 public:
  explicit ClickQueue(std::vector<Click> clicks);
  ~ClickQueue();
  ClickQueue(const ClickQueue&) = delete;
  ClickQueue& operator=(const ClickQueue&) = delete;

  int waits = 0;
  std::function<void()> onWait;

 private:
  std::deque<Click> clicks_;
};

// The same for waitInput: while it lives, each wait takes the next input, after onWait. A
// wait with the queue empty ends as a window closed by the user would (ScriptEnded).
class InputQueue {
 public:
  explicit InputQueue(std::vector<Input> inputs);
  ~InputQueue();
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  int waits = 0;
  std::function<void()> onWait;

 private:
  std::deque<Input> inputs_;
};

// Inputs for the queue: a key (with Shift or without), a press at a point, the window
// closed (by Escape: key is Key::escape, as the window reports it).
Input keyPress(Key key, bool shift = false);
Input pressAt(int x, int y);
Input windowClosed(bool byEscape = false);
