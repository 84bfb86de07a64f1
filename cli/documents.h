// Text made from the program's own tables (the words, the tools) as the README and the
// manual pages carry it, and the program that checks or writes it there:
//   PROGRAM --check SOURCE_DIR    status 1, naming each file whose text differs
//   PROGRAM --update SOURCE_DIR   writes the text into each file that differs
// In each file the text stands between two marker lines, which stay.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

struct Document {
  const char* path;  // within the source folder
  const char* begin;
  const char* end;
  std::string (*text)();
};

// Text as roff shows it: "-" as a minus sign, "\" as itself, ² and ³ as roff's superscripts,
// and no line that roff would take for a request.
std::string roffEscaped(std::string_view s);

// The main of such a program; `what` names the tables in its messages ("the function
// language", made from "expression/words.h" as `source`).
int documentsMain(int argc, char** argv, std::span<const Document> documents, const char* what,
                  const char* source);

}  // namespace cli
