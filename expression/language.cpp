/*
 * Builds the two texts a user reads about the function language: the help, and a one-line note on
 * characters the language does not know. The help is fixed prose around two lists drawn from the
 * word table, so a new row there shows up here without an edit, while the prose and its examples
 * have to be kept in step by hand. The note starts from the scan for characters that no word,
 * digit or separator covers, and is empty when the scan finds none. Nothing is stored between
 * calls.
 */
#include "expression/language.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "expression/words.h"

namespace language {

namespace {

// A word as the help shows it: its text with "d" for its digit.
std::string shown(std::string_view text) {
  std::string s(text);
  // One character replaces one, so the length stays that of the table's text; the column width in
  // help() relies on this.
  std::replace(s.begin(), s.end(), '#', 'd');
  return s;
}

}  // namespace

std::string help() {
  std::size_t width = 0;
  for (const words::Word& w : words::kWords) width = std::max(width, w.text.size());
  std::string h =
      "The function language:\n"
      "  A function is typed as one word, without blanks. There is no letter for the\n"
      "  variable: each word applies to everything written to its right, and the\n"
      "  rightmost word to x itself, so x is written ^1( and x squared ^2(.\n"
      "  The words:\n";
  for (const words::Word& w : words::kWords) {
    // Such a row has added 0 to the width above; its names still appear in the second list below.
    if (w.text.empty()) continue;  // a function of the usual notation alone
    const std::string text = shown(w.text);
    h += "    ";
    h += text;
    // The width is the maximum over this same table, so the unsigned subtraction cannot wrap. With
    // a width of 6, a word of 4 characters gets 5 blanks and the widest gets 3.
    h.append(width - text.size() + 3, ' ');
    h += w.meaning;
    h += '\n';
  }
  h += "  In ^d(, in ^_d( and alone, d is one digit, 0 to 9. Terms are joined by\n"
       "  + - * / with * and / before + and -; there are no brackets.\n"
       "  Examples:\n"
       "    sin(cos(      sin(cos x)\n"
       "    ^2(-4*^1(+4   x squared - 4x + 4\n";
  h += "\n"
       "The usual notation, with --syntax standard:\n"
       "  The function is the rest of the line, blanks allowed, with x for the variable:\n"
       "  numbers (2, 0.5, .5, 1e-3), pi and e, + - * / and ^, brackets, and the\n"
       "  functions\n";
  std::string line = "   ";
  for (const words::Word& w : words::kWords)
    words::forEachName(w.names, [&](std::string_view n) {
      // The 1 is the blank before the name. A line of 73 characters still takes a name of 4 (78 in
      // all), but a name of 5 starts a new line.
      if (line.size() + 1 + n.size() > 78) {
        h += line + "\n";
        line = "   ";
      }
      line += ' ';
      line += n;
    });
  // The loop writes a line out only when the next name does not fit, so the last one is still
  // pending here; its line end opens the text that follows.
  h += line;
  h += "\n"
       "  (log and ln are both natural, log10 and log2 to bases 10 and 2; the other\n"
       "  names, arcsin for asin and the like, are the same functions). ^ binds\n"
       "  tightest and to the right, and -x^2 is -(x^2). A product needs no * before\n"
       "  a name or a bracket: 2x, 3sin(x), 2(x+1), x(x+1); 1/2x is (1/2)x. e^x is\n"
       "  exp(x); whole powers such as x^3 or x^-3 are the words' ^3( and ^_3( (from\n"
       "  x^10 on, the library's power, as exact as it); other powers the library's\n"
       "  power. The minus sign, times sign and middle dot pasted from elsewhere\n"
       "  read as -, * and *. A point is outside the domain where a logarithm's\n"
       "  argument is not positive, a square root's is negative, that of asin or\n"
       "  acos lies beyond -1 or 1, of atanh is not between them, of acosh is below\n"
       "  1, a divisor is 0 (1/x, x^-3, csc(x) and cot(x) at 0) or a negative number\n"
       "  has a power that is not whole. Every number a dialogue asks for (a point,\n"
       "  a limit, a coefficient) is then a constant of the notation, the rest of its\n"
       "  line: pi/2, 2sqrt(2), e^-1, 1e-3; the ends of a range are two such,\n"
       "  separated by blanks (blanks inside one only within brackets) or lines.\n"
       "  Examples:\n"
       "    x^2 - 4x + 4     the same as ^2(-4*^1(+4, bit for bit\n"
       "    sin(cos(x))      the same as sin(cos(\n"
       "    sqrt(1 - x^2)/x  2^x    e^(-x^2)    3sin(2x) + ln(x)    atan(x)/x\n";
  return h;
}

std::string outsideCharacters(const char* fn) {
  const std::size_t n = std::strlen(fn);
  std::vector<bool> inside(n, false);
  // Marks are only ever set, never cleared, so overlapping words do no harm. In "x^2" only the 2
  // is marked, which leaves "x^".
  for (std::size_t i = 0; i < n; ++i) {
    if (words::isSeparator(fn[i]) || words::isDigit(fn[i])) inside[i] = true;
    const int k = words::find(fn, int(i));
    // The word ends at i, so it starts at i + 1 minus its length: "^2(" ending at 2 marks 0 to 2.
    if (k >= 0)
      std::fill_n(inside.begin() + std::ptrdiff_t(i + 1 - words::kWords[k].text.size()),
                  words::kWords[k].text.size(), true);
  }
  std::string outside;
  for (std::size_t i = 0; i < n; ++i)
    if (!inside[i] && outside.find(fn[i]) == std::string::npos) outside += fn[i];
  return outside;
}

namespace {

// A character as the note names it: in double quotes, escaped where it would not show.
std::string quoted(char c) {
  // Unsigned, so that a byte from 0x80 up compares above '~' and prints as two hex digits instead
  // of a sign-extended value.
  const auto u = static_cast<unsigned char>(c);
  // The longest form, "\x7f" with its quotes, takes 6 characters and the terminating NUL.
  char q[8];
  if (c == '"' || c == '\\')
    std::snprintf(q, sizeof q, "\"\\%c\"", c);
  else if (u > ' ' && u <= '~')
    std::snprintf(q, sizeof q, "\"%c\"", c);
  else
    std::snprintf(q, sizeof q, "\"\\x%02x\"", u);
  return q;
}

}  // namespace

std::string note(const char* fn, const char* program) {
  const std::string outside = outsideCharacters(fn);
  if (outside.empty()) return "";
  std::string line = program;
  line += ": note: characters outside the function language:";
  for (char c : outside) {
    line += ' ';
    line += quoted(c);
  }
  line += ". It has no letter for the variable: x is ^1(, x squared ^2(; see ";
  line += program;
  line += " --help.";
  if (outside.find_first_of("x)") != std::string::npos) {  // it looks like the usual notation
    line += " To type x^2 or sin(x) as usual, start ";
    line += program;
    line += " --syntax standard.";
  }
  line += '\n';
  return line;
}

}  // namespace language
