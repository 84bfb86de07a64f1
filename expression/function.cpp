/*
 * Copies the text, reads it by its syntax and compiles it, so a Function is only built once all
 * its parts exist.
 */
#include "expression/function.h"

#include <cstring>
#include <utility>

Function::Function(Syntax syntax, std::unique_ptr<char[]> text,
                   std::variant<reading::Reading, standard::Formula> reader, CompiledFunction compiled)
    : syntax_(syntax), text_(std::move(text)), reader_(std::move(reader)), compiled_(std::move(compiled)) {}

Function Function::ofWords(std::string_view text) {
  std::string unused;
  // The words branch of read returns a Function on every path, so the optional holds one here.
  return *read(text, Syntax::words, unused);
}

std::optional<Function> Function::read(std::string_view text, Syntax syntax, std::string& error, int column) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  if (syntax == Syntax::words) {
    // The reading refers to this heap buffer, whose address survives the move of copy below.
    reading::Reading reading(copy.get());
    CompiledFunction compiled(copy.get());
    return Function(syntax, std::move(copy), std::move(reading), std::move(compiled));
  }
  auto parsed = standard::parse(text);
  if (auto* e = std::get_if<standard::Error>(&parsed)) {
    // Both columns count from 1: error column 3 in text starting at 5 becomes 7.
    if (e->column > 0) e->column += column - 1;
    error = e->message();
    return std::nullopt;
  }
  auto& formula = std::get<standard::Formula>(parsed);
  // Must come before formula is moved from below.
  CompiledFunction compiled(formula);
  return Function(syntax, std::move(copy), std::move(formula), std::move(compiled));
}
