// The characters of a function text that lie outside the language, and the note that names
// them.
#include "expression/language.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/expression/word_texts.h"

namespace {

TEST(Outside, NamesWhatIsPartOfNoWordDigitOrSeparator) {
  struct Case {
    const char* text;
    const char* outside;
  } cases[] = {
      {"x^2", "x^"},   // a letter for the variable, a "^" that begins no power
      {"x*x+x", "x"},  // named once
      {"sin(x)", "x)"},
      {"xsin(", "x"},
      {"(", "("},  // a "(" that ends no word
      {"sin((", "("},
      {"si(", "si("},
      {"^2", "^"},  // no "(" after the digit
      {"^x(", "^x("},
      {"^_(", "^_("},
      {"^12(", "^("},    // an exponent of one digit: no word ends at the "("
      {"e^2(", "e"},     // "^2(" is a word, the "e" before it is not
      {"cosec(", "co"},  // "sec(" is a word
      {"SIN(", "SIN("},  // upper case is no word
      {"sin( ", " "},
      {"\xff"
       "sin(\x01",
       "\xff\x01"},
  };
  for (const Case& c : cases) EXPECT_EQ(language::outsideCharacters(c.text), c.outside) << c.text;
}

// Texts made only of words, digits and separators have a value in the language, however
// odd: none is flagged.
TEST(Outside, NothingInTextsOfWordsDigitsAndSeparators) {
  std::vector<std::string> pieces = wordtexts::everyWord("0123456789");
  for (const char* s : {"+", "-", "*", "/", "{"}) pieces.push_back(s);
  for (const std::string& p : pieces) EXPECT_EQ(language::outsideCharacters(p.c_str()), "") << p;
  for (const char* t : {"", "12", "2sin(", "sin(2", "-sin(", "sin(+", "1++2", "sin({cos(", "^2(-4*^1(+4",
                        "e^(^2(", "log(sin(", "6/^1(/2", "^_2(^2(", "{{", "e^(e^("})
    EXPECT_EQ(language::outsideCharacters(t), "") << t;
  std::mt19937 rng(7);
  for (int t = 0; t < 2000; ++t) {
    std::string text;
    for (int n = int(rng() % 12); n > 0; --n) text += pieces[rng() % pieces.size()];
    ASSERT_EQ(language::outsideCharacters(text.c_str()), "") << text;
  }
}

TEST(Outside, TheNoteIsOneLineNamingTheCharacters) {
  EXPECT_EQ(language::note("x^2", "calcpad"),
            "calcpad: note: characters outside the function language: \"x\" \"^\". It has no letter for the "
            "variable: x is ^1(, x squared ^2(; see calcpad --help. To type x^2 or sin(x) as usual, start "
            "calcpad --syntax standard.\n");
  // Without an "x" or a ")", the text does not look like the usual notation.
  EXPECT_EQ(language::note("^2", "plotpad"),
            "plotpad: note: characters outside the function language: \"^\". It has no letter for the "
            "variable: x is ^1(, x squared ^2(; see plotpad --help.\n");
  EXPECT_NE(language::note("sin(2)", "plotpad").find(" start plotpad --syntax standard.\n"), std::string::npos);
  // Characters that would not show, or would confuse the quotes, are escaped.
  const std::string odd = language::note("\"\\\x01\xff", "plotpad");
  EXPECT_NE(odd.find("language: \"\\\"\" \"\\\\\" \"\\x01\" \"\\xff\". It"), std::string::npos) << odd;
  EXPECT_EQ(language::note("sin(cos(", "plotpad"), "");
}

}  // namespace
