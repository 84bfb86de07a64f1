// The function language as a person meets it: the help text that teaches it, made from the
// word table (words.h), and the note for a function text that holds characters outside it.
#pragma once

#include <string>

namespace language {

// The part of --help that teaches the language: how the words apply, every word of the table
// with its meaning, the operators and two examples; then the usual notation (--syntax
// standard), with the words' usual names from the table. Each line ends in "\n".
std::string help();

// The characters of the NUL-terminated text fn that lie outside the language, each once, in
// the order of their first appearance.
//
// A character lies inside when it is a separator (+ - * / {), a digit, or part of a word that
// ends in the text (the characters from its first to its last, at a position where the walk
// finds the word). Every other character lies outside: a letter or sign that is part of no
// word (the x of "x^2", a ")"), a "^" that begins no word ("^" followed by no digit and "(",
// nor by "_", a digit and "("), a "(" that ends no word ("(" alone, "si("), and any byte
// outside the printable characters. A text made only of words, digits and separators has
// none, however they stand ("12", "2sin(", "-sin(", "sin({cos(" included): the language
// gives all of those a value.
std::string outsideCharacters(const char* fn);

// The note for a text with characters outside the language: one line, beginning with the
// program's name, that names them and says how the variable is written, and when they hold
// an "x" or a ")", as a text in the usual notation does, names --syntax standard; "" when
// there are none.
std::string note(const char* fn, const char* program);

}  // namespace language
