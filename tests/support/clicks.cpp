/*
 * Installs a click script that captures `this`, so the queue must stay at one address while it
 * lives, and the destructor unhooks it.
 */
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
