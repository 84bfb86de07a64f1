// A small program for the window tests: draws a few shapes in a real window and prints
// the value of every click. A click on the yellow square at the bottom right closes the
// canvas, prints "closed" and waits for a line on standard input before ending.
// With --note TEXT it first writes TEXT without flushing it (for the test that closing the
// window flushes standard output); with --pause it says when the shapes are made and waits
// for a line on standard input before the first click wait. With --measure it times
// presenting and picture updates and prints the figures instead. With --wake another thread
// calls wakeInput once the window waits for an input with no time limit: "woken" is printed
// when a wait ends with nothing (a wait that the wake does not end never ends).
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plotter's pattern: each segment created, coloured, imprinted and destroyed.
void segments(int count) {
  for (int k = 0; k < count; ++k) {
    Line l(50 + k * 0.5, 250 + 100 * ((k / 7) % 2), 50.5 + k * 0.5, 250 + 100 * (((k + 1) / 7) % 2));
    l.setColor(COLOR("blue"));
    l.imprint();
  }
}

int measure() {
  initCanvas("Canvas Measure", 500, 500);
  Rectangle frame(250, 250, 400, 400);
  frame.setColor(COLOR("red"));
  const int presents = 300;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < presents; ++i) {
    frame.setColor(COLOR(i % 256, 0, 0));  // a change, so every present renders afresh
    offscreen::presentNow();
  }
  double presentUs = secondsSince(start) / presents * 1e6;
  const int count = 875;  // 3,500 updates
  start = std::chrono::steady_clock::now();
  segments(count);
  double totalS = secondsSince(start);
  long updates = offscreen::updateCount() - presents - 2;
  std::printf("present %.0f us; %ld updates in %.1f ms, %.1f us per update\n", presentUs, updates,
              totalS * 1e3, totalS / updates * 1e6);
  closeCanvas();
  offscreen::enable(true);
  initCanvas("off", 500, 500);
  start = std::chrono::steady_clock::now();
  segments(count);
  totalS = secondsSince(start);
  std::printf("off screen: %ld updates in %.1f ms, %.1f us per update\n", offscreen::updateCount(),
              totalS * 1e3, totalS / offscreen::updateCount() * 1e6);
  return 0;
}

// Whether the thread is blocked in a wait for file descriptors: where a window's event wait
// sleeps until the window system or a wake has something for it.
bool waitsForEvents(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;
  for (long waits : {
#ifdef SYS_poll
           static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
           static_cast<long>(SYS_select),
#endif
           static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6)})
    if (number == waits) return true;
  return false;
}

// Three times: once the window's thread has been seen in that wait at 20 looks in a row (its
// new window's own events are over by then), another thread wakes it.
int wake() {
  initCanvas("Canvas Demo", 500, 500);
  const auto waiter = static_cast<pid_t>(syscall(SYS_gettid));
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> over{false};
    std::thread waker([waiter, &over] {
      for (int seen = 0; !over && seen < 20;) {
        seen = waitsForEvents(waiter) ? seen + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      wakeInput();
    });
    // The inputs of the window (the pointer over it) are passed over.
    while (waitInput(-1).kind != Input::Kind::none) {
    }
    over = true;
    waker.join();
  }
  std::cout << "woken" << std::endl;
  closeCanvas();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) return measure();
  if (argc > 1 && std::strcmp(argv[1], "--wake") == 0) return wake();
  // --note TEXT: written, unflushed, before the first wait. --pause: "drawn" is printed
  // when the shapes are made, and the first wait starts once a line is read.
  const char* note = argc > 2 && std::strcmp(argv[1], "--note") == 0 ? argv[2] : nullptr;
  bool pause = argc > 1 && std::strcmp(argv[1], "--pause") == 0;
  initCanvas("Canvas Demo", 500, 500);
  Rectangle box(100, 100, 60, 40);
  box.setColor(COLOR("red"));
  box.setFill();
  Line line(200, 50, 400, 50);
  line.setColor(COLOR("blue"));
  Rectangle outline(300, 150, 80, 60);
  {
    Rectangle kept(100, 200, 40, 40);
    kept.setColor(COLOR("green"));
    kept.setFill();
    kept.imprint();
  }
  Text plain(250, 300, "Plain text 0.841471");
  settextstyle(5, 0, 2);
  Text script(250, 350, "Script text");
  script.setColor(COLOR("red"));
  Rectangle closer(450, 450, 40, 40);
  closer.setColor(COLOR("yellow"));
  closer.setFill();
  if (note) std::cout << note;
  std::string line_in;
  if (pause) {
    std::cout << "drawn" << std::endl;
    std::getline(std::cin, line_in);
  }
  for (;;) {
    int v = getClick();
    std::cout << v << '\n' << std::flush;
    int x = v / 65536, y = v % 65536;
    if (x >= 430 && x < 470 && y >= 430 && y < 470) break;
  }
  closeCanvas();
  std::cout << "closed" << std::endl;
  std::getline(std::cin, line_in);
  return 0;
}
