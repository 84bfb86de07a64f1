// A function as the user typed it, in either syntax, read once: the function language
// (words, the default) or the usual notation (standard.h). The tools evaluate it through
// the compiled form, on doubles; the checks and the scans read it over other number types
// through operator(), as reading::Reading reads a text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "expression/compiled.h"
#include "expression/reading.h"
#include "expression/standard.h"

enum class Syntax { words, standard };

class Function {
 public:
  // Reads text in the given syntax. The function language reads every text; a text the usual
  // notation cannot read gives nothing, and `error` says why (standard::Error::message), with
  // the column counted from `column`, where text begins in the line typed.
  static std::optional<Function> read(std::string_view text, Syntax syntax, std::string& error, int column = 1);
  // A text of the function language.
  static Function ofWords(std::string_view text);

  Syntax syntax() const { return syntax_; }
  const char* text() const { return text_.get(); }
  const CompiledFunction& compiled() const { return compiled_; }

  // The value at x; in the function language == composite2(text, x).
  double value(double x) const { return compiled_.value(x); }
  // Whether x lies in the domain: in the function language validate2 (nested) and
  // validate2direct (direct); in the usual notation both ask its one domain.
  bool validNested(double x) const { return compiled_.validNested(x); }
  bool validDirect(double x) const { return compiled_.validDirect(x); }

  // The value at x over any number type, with the places of lost smoothness shown to
  // `seen`, as reading::Reading gives it; over double the same bits as value(x).
  template <class T, class Observer = reading::NoObserver>
  T operator()(const T& x, Observer&& seen = Observer{}) const {
    return std::visit([&](const auto& r) { return r(x, seen); }, reader_);
  }
  long cost() const {
    return std::visit([](const auto& r) { return r.cost(); }, reader_);
  }

 private:
  Function(Syntax syntax, std::unique_ptr<char[]> text,
           std::variant<reading::Reading, standard::Formula> reader, CompiledFunction compiled);

  Syntax syntax_;
  std::unique_ptr<char[]> text_;  // NUL-terminated; the Reading refers to it
  std::variant<reading::Reading, standard::Formula> reader_;
  CompiledFunction compiled_;
};
