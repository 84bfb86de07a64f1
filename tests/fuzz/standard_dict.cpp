// Writes the usual notation's fuzzer dictionary on standard output: the names of the word
// table, x, pi and e, the operators and brackets, and a few numbers.
#include <iostream>
#include <string_view>

#include "expression/words.h"

int main() {
  for (const words::Word& w : words::kWords)
    words::forEachName(w.names, [](std::string_view n) { std::cout << '"' << n << "(\"\n"; });
  for (std::string_view s : {words::kVariableName, words::kPiName, words::kEName})
    std::cout << '"' << s << "\"\n";
  for (const char* s : {"+", "-", "*", "/", "^", "(", ")", " ", ".5", "1e-3", "2.5E+2", "^-"})
    std::cout << '"' << s << "\"\n";
  return 0;
}
