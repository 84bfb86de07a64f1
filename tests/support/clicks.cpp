/*
 * Builds each Input by value from its kind, sharing no state between calls.
 */
#include "tests/support/clicks.h"

Input keyPress(Key key, bool shift) {
  Input in{.kind = Input::Kind::key};
  in.key = key;
  in.shift = shift;
  return in;
}

Input pressAt(int x, int y) { return Input{.kind = Input::Kind::press, .x = x, .y = y}; }

Input windowClosed(bool byEscape) {
  Input in{.kind = Input::Kind::closed};
  // Any other closing leaves key at Input's default.
  if (byEscape) in.key = Key::escape;
  return in;
}
