// --syntax, which both programs take: the notation in which their dialogues read a function.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/options.h"
#include "console/answers.h"

namespace cli {

inline constexpr Option kSyntaxOption{"syntax", "NAME",
                                      "read functions in NAME: words, the function language (the default),\n"
                                      "or standard, the usual notation: x^2 - 4x + 4, 2sin(x)/x"};

// Sets the syntax of the dialogues from --syntax, if given. Returns the status of a usage
// error for a name that is neither "words" nor "standard".
inline std::optional<int> takeSyntax(const Program& program, const Given& given, std::ostream& err) {
  const auto it = given.find(kSyntaxOption.name);
  if (it == given.end()) return std::nullopt;
  if (it->second == "words")
    setFunctionSyntax(Syntax::words);
  else if (it->second == "standard")
    setFunctionSyntax(Syntax::standard);
  else
    return usageError(program, "unknown syntax '" + it->second + "': the syntaxes are words and standard",
                      err);
  return std::nullopt;
}

}  // namespace cli
