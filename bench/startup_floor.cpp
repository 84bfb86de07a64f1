// The floor of a console tool's start: a bare C++ program that links Arb (as calcpad does,
// for its check) and asks the differentiator's first question, then reads the answer.
#include <arb.h>

#include <iostream>
#include <string>

int main() {
  arb_t x;  // Arb is used, so that it is loaded as calcpad loads it
  arb_init(x);
  arb_clear(x);
  std::cout << "ENTER THE FUNCTION: ";
  std::string answer;
  std::cin >> answer;
  return 0;
}
