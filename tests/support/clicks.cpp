#include "tests/support/clicks.h"

#include <optional>

#include "canvas/offscreen.h"

ClickQueue::ClickQueue(std::vector<Click> clicks) : clicks_(clicks.begin(), clicks.end()) {
  offscreen::setClickScript([this]() -> std::optional<Click> {
    ++waits;
    if (onWait) onWait();
    if (clicks_.empty()) return std::nullopt;
    const Click c = clicks_.front();
    clicks_.pop_front();
    return c;
  });
}

ClickQueue::~ClickQueue() { offscreen::setClickScript(nullptr); }

InputQueue::InputQueue(std::vector<Input> inputs) : inputs_(inputs.begin(), inputs.end()) {
  offscreen::setInputScript([this]() -> std::optional<Input> {
    ++waits;
    if (onWait) onWait();
    if (inputs_.empty()) return std::nullopt;
    const Input in = inputs_.front();
    inputs_.pop_front();
    return in;
  });
}

InputQueue::~InputQueue() { offscreen::setInputScript(nullptr); }

Input keyPress(Key key, bool shift) {
  Input in{.kind = Input::Kind::key};
  in.key = key;
  in.shift = shift;
  return in;
}

Input pressAt(int x, int y) { return Input{.kind = Input::Kind::press, .x = x, .y = y}; }

Input windowClosed(bool byEscape) {
  Input in{.kind = Input::Kind::closed};
  if (byEscape) in.key = Key::escape;
  return in;
}
