// What must be done before SIGINT or SIGTERM ends the program. Several parts of a program
// may each have something to do then, at the same moment and on different threads (a
// progress line to erase on the terminal, a file being written to leave whole, with no
// temporary file beside it): each holds an OnEndingSignal while it has, and they never
// stand in each other's way, whatever the order in which they begin and end.
//
// While at least one lives, SIGINT and SIGTERM are caught, if they are at their default
// action when it is made (a signal the program ignores, as under nohup, still ends
// nothing; a handler of someone else's is left alone). The handler runs every live action,
// once, whichever thread the signal reaches (a second signal meanwhile waits for them), and
// then ends the program by the signal, with its default action, so that the exit status
// says so (128 + the signal's number in a shell). With none alive, the signals are given
// back as they were.
//
// An action runs inside the signal handler: it may use only async-signal-safe calls
// (write, pwrite, ftruncate, fsync, fstatat, unlinkat ...) and lock-free atomics, and must
// end. Once a handler has begun, an OnEndingSignal being destroyed waits for the end of the
// program rather than let its action's data go while the action may be using it.
//
//   struct Job { std::atomic<bool> busy; ... } job;
//   OnEndingSignal undo([](void* j) { ... static_cast<Job*>(j) ... }, &job);
#pragma once

class OnEndingSignal {
 public:
  using Action = void (*)(void* context);

  OnEndingSignal(Action action, void* context);
  ~OnEndingSignal();
  OnEndingSignal(const OnEndingSignal&) = delete;
  OnEndingSignal& operator=(const OnEndingSignal&) = delete;

  // Whether the action will run on those signals: false when all kMaxLive places are taken,
  // or neither signal could be caught (both ignored or handled by someone else).
  bool armed() const { return armed_; }

  static constexpr int kMaxLive = 16;

 private:
  friend void runEndingAction(const OnEndingSignal& ending);

  Action action_;
  void* context_;
  int place_ = -1;
  bool armed_ = false;
};
