#include "signals/ending.h"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace {

// The live actions, read by the handler; changed only under `guard`.
std::atomic<const OnEndingSignal*> places[OnEndingSignal::kMaxLive];
static_assert(std::atomic<const OnEndingSignal*>::is_always_lock_free);

std::atomic<bool> begun{false};  // a handler has begun: the program is ending
std::atomic<bool> done{false};   // and it has run the actions

std::mutex guard;
int live = 0;
struct Taken {
  int signo;
  struct sigaction previous;
  bool taken;
};
Taken taken[] = {{SIGINT, {}, false}, {SIGTERM, {}, false}};

[[noreturn]] void endBy(int signo) {
  signal(signo, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  // Not reached: the signal is unblocked at its default action, which ends the program.
  for (;;) {
    sigset_t none;
    sigemptyset(&none);
    sigsuspend(&none);
  }
}

// Async-signal-safe: atomics, the actions (safe themselves) and the calls that end the
// program by the signal.
void onEndingSignal(int signo) {
  if (!begun.exchange(true)) {
    for (auto& place : places)
      if (const OnEndingSignal* ending = place.load()) runEndingAction(*ending);
    done.store(true);
  } else if (!done.load()) {
    // Another thread's handler is running the actions and ends the program when they are
    // done: this thread waits for that (with every signal held back, for good).
    sigset_t all;
    sigfillset(&all);
    for (;;) sigsuspend(&all);
  }
  endBy(signo);
}

// Catches those of the signals that are at their default action and not caught yet.
void takeSignals() {
  for (Taken& t : taken) {
    if (t.taken) continue;
    struct sigaction mine {};
    mine.sa_handler = onEndingSignal;
    sigemptyset(&mine.sa_mask);
    for (const Taken& other : taken) sigaddset(&mine.sa_mask, other.signo);
    mine.sa_flags = SA_RESTART;
    if (sigaction(t.signo, nullptr, &t.previous) != 0) continue;
    const bool atDefault = !(t.previous.sa_flags & SA_SIGINFO) && t.previous.sa_handler == SIG_DFL;
    t.taken = atDefault && sigaction(t.signo, &mine, nullptr) == 0;
  }
}

void giveSignalsBack() {
  for (Taken& t : taken)
    if (t.taken) {
      sigaction(t.signo, &t.previous, nullptr);
      t.taken = false;
    }
}

}  // namespace

void runEndingAction(const OnEndingSignal& ending) { ending.action_(ending.context_); }

OnEndingSignal::OnEndingSignal(Action action, void* context) : action_(action), context_(context) {
  const std::lock_guard lock(guard);
  for (int i = 0; i < kMaxLive; ++i)
    if (!places[i].load()) {
      place_ = i;
      break;
    }
  if (place_ < 0) return;
  places[place_].store(this);
  ++live;
  takeSignals();
  for (const Taken& t : taken) armed_ = armed_ || t.taken;
}

OnEndingSignal::~OnEndingSignal() {
  if (place_ < 0) return;
  std::unique_lock lock(guard);
  places[place_].store(nullptr);
  // A handler that began before that may be running the action: its data must stay until
  // the program ends, which the handler is about to do.
  if (begun.load()) {
    lock.unlock();
    sigset_t all;
    sigfillset(&all);
    for (;;) sigsuspend(&all);
  }
  if (--live == 0) giveSignalsBack();
}
