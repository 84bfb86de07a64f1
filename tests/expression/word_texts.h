// Texts made from the word table for the tests that must meet every word: each row as typed,
// a word with a digit once per digit asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expression/words.h"

namespace wordtexts {

// The row's text with its digit (if any) written as d.
inline std::string typed(const words::Word& w, char d) {
  std::string s(w.text);
  for (char& c : s)
    if (c == '#') c = d;
  return s;
}

// Every word of the table as typed, in table order; a word with a digit once per digit of
// `digits`. The digit alone is left out when `withDigit` is false, and the functions of the
// usual notation alone, which have no text, always.
inline std::vector<std::string> everyWord(std::string_view digits = "2", bool withDigit = true) {
  std::vector<std::string> all;
  for (const words::Word& w : words::kWords) {
    if ((!w.argument && !withDigit) || w.text.empty()) continue;
    if (w.digitPosition() < 0) {
      all.push_back(typed(w, '0'));
      continue;
    }
    for (char d : digits) all.push_back(typed(w, d));
  }
  return all;
}

// The row of the word that the whole of text is, or -1 when text is not exactly one word.
inline int rowOf(std::string_view text) {
  const std::string s(text);
  const int k = words::find(s.c_str(), int(s.size()) - 1);
  return k >= 0 && words::kWords[k].length() == int(s.size()) ? k : -1;
}

}  // namespace wordtexts
