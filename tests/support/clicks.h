// Clicks for the canvas's off-screen mode, taken from a queue.
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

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
