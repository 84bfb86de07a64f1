// The function language as the README and the manual pages carry it, made from the word
// table, and the check that they carry it (cli/documents.h): in the README the language part
// of --help (language::help) as a block of code, in a manual page the list of words with
// their meanings and their usual names.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/documents.h"
#include "expression/language.h"
#include "expression/words.h"

namespace {

std::string markdown() { return "```\n" + language::help() + "```\n"; }

// A word as a roff line: its letters in bold, its digit as an italic d.
std::string roffWord(std::string_view text) {
  std::vector<std::pair<bool, std::string>> runs;  // (italic, text)
  for (char c : text) {
    const bool italic = c == '#';
    if (runs.empty() || runs.back().first != italic) runs.push_back({italic, ""});
    runs.back().second += italic ? std::string("d") : cli::roffEscaped(std::string(1, c));
  }
  std::string line = ".";
  line += runs[0].first ? 'I' : 'B';
  if (runs.size() > 1) line += runs[0].first ? 'B' : 'I';
  for (const auto& [italic, s] : runs) line += " " + s;
  return line + "\n";
}

// One tagged paragraph per word, with no space between them.
std::string roff() {
  std::string r = ".sp\n.PD 0\n";
  for (const words::Word& w : words::kWords) {
    r += ".TP 8\n";
    if (w.text.empty()) {
      // A function of the usual notation alone: its names.
      std::string first, others;
      words::forEachName(w.names, [&](std::string_view n) {
        if (first.empty())
          first = std::string(n) + "(x)";
        else
          others += (others.empty() ? "; also \\fB" : "\\fR or \\fB") + std::string(n) + "(x)";
      });
      r += ".B " + first + "\n";
      r += cli::roffEscaped(w.meaning);
      r += ", with \\-\\-syntax standard only";
      r += others;
      r += others.empty() ? "\n" : "\\fR\n";
      continue;
    }
    r += roffWord(w.text);
    r += cli::roffEscaped(w.meaning);
    // And how the usual notation writes it.
    std::string usual;
    words::forEachName(w.names, [&](std::string_view n) {
      usual +=
          (usual.empty() ? "; with \\-\\-syntax standard \\fB" : "\\fR or \\fB") + std::string(n) + "(x)";
    });
    r += usual + (usual.empty() ? "" : "\\fR") + "\n";
  }
  return r + ".PD\n";
}

const char* const kManBegin = ".\\\" The words, made from expression/words.h by make update-words:";
const char* const kManEnd = ".\\\" End of the words.";

const cli::Document kDocuments[] = {
    {"README.md",
     "<!-- The function language as --help shows it, made from expression/words.h by make update-words: -->",
     "<!-- End of the function language. -->", markdown},
    {"packaging/calcpad.1.in", kManBegin, kManEnd, roff},
    {"packaging/plotpad.1.in", kManBegin, kManEnd, roff},
};

}  // namespace

int main(int argc, char** argv) {
  return cli::documentsMain(argc, argv, kDocuments, "the function language", "expression/words.h");
}
