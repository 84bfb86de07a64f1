// What is done before SIGINT or SIGTERM ends the program: every live action once, whatever
// the order their holders came and went in, then the end by the signal itself. Each case
// runs in a child process of its own (a death test), which the signal ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

#include "signals/ending.h"

namespace {

// An action that writes its context, a text, to standard error (async-signal-safe).
void say(void* text) {
  const char* t = static_cast<const char*>(text);
  ssize_t ignored = write(2, t, std::strlen(t));
  (void)ignored;
}

bool atDefault(int signo) {
  struct sigaction now {};
  sigaction(signo, nullptr, &now);
  return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

const int kEndingSignals[] = {SIGINT, SIGTERM};

TEST(OnEndingSignal, RunsEveryLiveActionThenTheSignalEndsTheProgram) {
  for (const int signo : kEndingSignals) {
    EXPECT_EXIT(
        {
          const OnEndingSignal first(say, const_cast<char*>("[first]"));
          const OnEndingSignal second(say, const_cast<char*>("[second]"));
          raise(signo);
          say(const_cast<char*>("[not ended]"));
        },
        testing::KilledBySignal(signo), "^\\[first\\]\\[second\\]$")
        << strsignal(signo);
  }
}

// Holders that end out of the order they began in: the one gone runs nothing, the one
// left still runs; with none left, the signals are at their default action again.
TEST(OnEndingSignal, HoldersComeAndGoInAnyOrder) {
  EXPECT_EXIT(
      {
        std::optional<OnEndingSignal> first(std::in_place, say, const_cast<char*>("[first]"));
        std::optional<OnEndingSignal> second(std::in_place, say, const_cast<char*>("[second]"));
        first.reset();
        std::optional<OnEndingSignal> third(std::in_place, say, const_cast<char*>("[third]"));
        second.reset();
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "^\\[third\\]$");
  EXPECT_EXIT(
      {
        std::optional<OnEndingSignal> first(std::in_place, say, const_cast<char*>("[first]"));
        std::optional<OnEndingSignal> second(std::in_place, say, const_cast<char*>("[second]"));
        first.reset();
        if (atDefault(SIGINT) || atDefault(SIGTERM)) say(const_cast<char*>("[given back too early]"));
        second.reset();
        if (!atDefault(SIGINT) || !atDefault(SIGTERM)) say(const_cast<char*>("[kept]"));
        raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "^$");
}

// A signal the program ignores still ends nothing, and a handler of someone else's stays.
TEST(OnEndingSignal, LeavesIgnoredAndForeignSignalsAlone) {
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, [](int) { say(const_cast<char*>("[foreign]")); });
        {
          const OnEndingSignal ending(say, const_cast<char*>("[ours]"));
          if (ending.armed()) say(const_cast<char*>("[armed]"));
          raise(SIGINT);
          raise(SIGTERM);
        }
        raise(SIGINT);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^\\[foreign\\]$");
  // With only one of the two at its default action, that one is caught.
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        const OnEndingSignal ending(say, const_cast<char*>("[ours]"));
        if (ending.armed()) say(const_cast<char*>("[armed]"));
        raise(SIGINT);
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "^\\[armed\\]\\[ours\\]$");
}

// The signal reaches another thread than the holder's: the action runs there, and the
// program ends by it all the same.
TEST(OnEndingSignal, ASignalOnAnotherThread) {
  EXPECT_EXIT(
      {
        const OnEndingSignal ending(say, const_cast<char*>("[ours]"));
        std::thread other([] { raise(SIGTERM); });  // raise sends it to the calling thread
        other.join();
        say(const_cast<char*>("[not ended]"));
      },
      testing::KilledBySignal(SIGTERM), "^\\[ours\\]$");
}

// A second signal that comes while the actions run waits for them: the first ends the
// program once they are done, and no action runs twice.
TEST(OnEndingSignal, ASecondSignalWaitsForTheActions) {
  EXPECT_EXIT(
      {
        const OnEndingSignal ending(
            [](void*) {
              say(const_cast<char*>("[begun]"));
              raise(SIGTERM);
              say(const_cast<char*>("[done]"));
            },
            nullptr);
        raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "^\\[begun\\]\\[done\\]$");
}

}  // namespace
