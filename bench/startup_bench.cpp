// The start of a console tool: the whole process of calcpad --version (to its end) and of
// calcpad --tool differentiator (to its first question on standard output), each against a
// bare C++ program that links Arb and asks the same question (startup_floor, built beside
// this program): its whole run to the end, and its run to the question. The three are
// started in turn, again and again, each from this program with posix_spawn, its standard
// input and output pipes of this program's; the median of each is reported, and the ratio of
// the medians.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/report.h"

extern char** environ;

namespace {

constexpr int kRounds = 300;  // each command this many times, in turn with the others
constexpr int kWarmUp = 10;
constexpr double kTarget = 1.5;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The programs beside this one.
std::string besideMe(const std::string& name) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return name;
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.find_last_of('/') + 1) + name;
}

struct Run {
  double toText = 0;  // seconds from the start to the moment `text` had come on standard output
  double toEnd = 0;   // to the end of the process
  bool ok = false;
};

// Starts the program, reads its standard output until text has come, then ends its input
// and waits for its end.
Run runOnce(const std::vector<std::string>& argv, const std::string& text) {
  int in[2], out[2];
  Run r;
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const double start = now();
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return r;
  }
  std::string got;
  char buffer[4096];
  while (got.find(text) == std::string::npos) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  r.toText = now() - start;
  close(in[1]);  // the end of input ends the dialogue
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.toEnd = now() - start;
  r.ok = got.find(text) != std::string::npos;
  return r;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::string calcpad = besideMe("calcpad"), floor = besideMe("startup_floor");
  if (access(calcpad.c_str(), X_OK) != 0 || access(floor.c_str(), X_OK) != 0) {
    std::printf("calcpad or startup_floor is not built beside this program: start-up was not timed\n");
    return 0;
  }
  const std::string prompt = "ENTER THE FUNCTION: ";
  struct Command {
    std::vector<std::string> argv;
    std::string text;
    std::vector<double> toText, toEnd;
  };
  Command commands[] = {
      {{floor}, prompt, {}, {}},
      {{calcpad, "--version"}, "calcpad ", {}, {}},
      {{calcpad, "--tool", "differentiator"}, prompt, {}, {}},
  };
  int failed = 0;
  for (int round = 0; round < kWarmUp + kRounds; ++round)
    for (Command& c : commands) {
      const Run r = runOnce(c.argv, c.text);
      if (!r.ok) ++failed;
      if (round < kWarmUp) continue;
      c.toText.push_back(r.toText);
      c.toEnd.push_back(r.toEnd);
    }
  if (failed > 0) std::printf("start-up: %d runs did not print what was awaited\n", failed);
  const double floorEnd = median(commands[0].toEnd) * 1e3, floorPrompt = median(commands[0].toText) * 1e3;
  const double version = median(commands[1].toEnd) * 1e3, tool = median(commands[2].toText) * 1e3;
  std::printf("start-up, median of %d runs each in turn: the bare program %.2f ms (to its question %.2f ms), "
              "calcpad --version %.2f ms, calcpad --tool differentiator to its question %.2f ms\n",
              kRounds, floorEnd, floorPrompt, version, tool);
  const std::string target = "<= " + std::to_string(kTarget).substr(0, 3);
  report("start-up: calcpad --version, whole process ms", version, floorEnd, 0, version / floorEnd,
         target.c_str(), version / floorEnd <= kTarget);
  report("start-up: calcpad --tool differentiator, to its question ms", tool, floorPrompt, 0, tool / floorPrompt,
         target.c_str(), tool / floorPrompt <= kTarget);
  return 0;
}
