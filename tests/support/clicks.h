// Clicks and other inputs for the canvas's off-screen mode, taken from a queue.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"

using Click = std::pair<int, int>;

// While it lives, the canvas's waits take their items from the queue, one per wait, after
// running onWait: the picture is complete then, the screen that waits is up (read its
// pixels, compare it with a golden picture). A wait with the queue empty ends as a window
// closed by the user would: the wait throws offscreen::ScriptEnded. `waits` counts the waits.
template <class Item, void (*setScript)(std::function<std::optional<Item>()>)>
class ScriptQueue {
 public:
  explicit ScriptQueue(std::vector<Item> items) : items_(items.begin(), items.end()) {
    setScript([this]() -> std::optional<Item> {
      ++waits;
      if (onWait) onWait();
      if (items_.empty()) return std::nullopt;
      const Item next = items_.front();
      items_.pop_front();
      return next;
    });
  }
  ~ScriptQueue() { setScript(nullptr); }
  ScriptQueue(const ScriptQueue&) = delete;
  ScriptQueue& operator=(const ScriptQueue&) = delete;

  int waits = 0;
  std::function<void()> onWait;

 private:
  std::deque<Item> items_;
};

// getClick's clicks.
using ClickQueue = ScriptQueue<Click, offscreen::setClickScript>;
// waitInput's inputs.
using InputQueue = ScriptQueue<Input, offscreen::setInputScript>;

// Inputs for the queue: a key (with Shift or without), a press at a point, the window
// closed (by Escape: key is Key::escape, as the window reports it).
Input keyPress(Key key, bool shift = false);
Input pressAt(int x, int y);
Input windowClosed(bool byEscape = false);
