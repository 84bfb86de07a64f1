// Writes the expression fuzzer's dictionary on standard output: every word of the table
// (a word with a digit once per digit) and the separators, as libFuzzer reads them.
#include <iostream>
#include <string>

#include "expression/words.h"
#include "tests/expression/word_texts.h"

int main() {
  for (const std::string& w : wordtexts::everyWord("0123456789", false)) std::cout << '"' << w << "\"\n";
  for (char c = ' '; c <= '~'; ++c)
    if (words::isSeparator(c)) std::cout << '"' << c << "\"\n";
  std::cout << "\"(\"\n\")\"\n";
  return 0;
}
