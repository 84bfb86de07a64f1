// One of the calculator's console tools, by the name the command line knows it by.
#pragma once

struct Tool {
  const char* name;
  void (*run)();  // the whole dialogue on standard input and output
};
