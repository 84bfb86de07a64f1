// The function language as the README and the manual pages carry it, made from the word
// table, and the check that they carry it:
//   function_words --check SOURCE_DIR    status 1, naming each file whose text differs
//   function_words --update SOURCE_DIR   writes the text into each file that differs
// In each file the text stands between two marker lines, which stay: in the README the
// language part of --help (language::help) as a block of code, in a manual page the list of
// words with their meanings and their usual names.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expression/language.h"
#include "expression/words.h"

namespace {

struct Document {
  const char* path;  // within the source folder
  const char* begin;
  const char* end;
  std::string (*text)();
};

std::string markdown() { return "```\n" + language::help() + "```\n"; }

// Text as roff shows it: "-" as a minus sign, "\" as itself, and no line that roff would
// take for a request.
std::string roffEscaped(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '-')
      r += "\\-";
    else if (c == '\\')
      r += "\\e";
    else
      r += c;
  }
  if (!r.empty() && (r[0] == '.' || r[0] == '\'')) r = "\\&" + r;
  return r;
}

// A word as a roff line: its letters in bold, its digit as an italic d.
std::string roffWord(std::string_view text) {
  std::vector<std::pair<bool, std::string>> runs;  // (italic, text)
  for (char c : text) {
    const bool italic = c == '#';
    if (runs.empty() || runs.back().first != italic) runs.push_back({italic, ""});
    runs.back().second += italic ? std::string("d") : roffEscaped(std::string(1, c));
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
    r += roffWord(w.text);
    r += roffEscaped(w.meaning);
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

const Document kDocuments[] = {
    {"README.md",
     "<!-- The function language as --help shows it, made from expression/words.h by make update-words: -->",
     "<!-- End of the function language. -->", markdown},
    {"packaging/calcpad.1.in", kManBegin, kManEnd, roff},
    {"packaging/plotpad.1.in", kManBegin, kManEnd, roff},
};

bool read(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  content = s.str();
  return true;
}

// Where the text between the markers starts and ends (the line after the first marker, the
// start of the second), or false when the markers are not there once each, in order.
bool between(const std::string& content, const Document& d, std::size_t& from, std::size_t& to) {
  const std::string begin = std::string(d.begin) + "\n", end = std::string(d.end) + "\n";
  const std::size_t b = content.find(begin);
  if (b == std::string::npos || (b > 0 && content[b - 1] != '\n')) return false;
  if (content.find(begin, b + 1) != std::string::npos) return false;
  from = b + begin.size();
  to = content.find(end, from);
  if (to == std::string::npos || content[to - 1] != '\n') return false;
  return content.find(end, to + 1) == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const bool update = argc == 3 && std::strcmp(argv[1], "--update") == 0;
  if (argc != 3 || (!update && std::strcmp(argv[1], "--check") != 0)) {
    std::cerr << "usage: function_words --check|--update SOURCE_DIR\n";
    return 2;
  }
  const std::string root = argv[2];
  int status = 0;
  for (const Document& d : kDocuments) {
    const std::string path = root + "/" + d.path;
    std::string content;
    std::size_t from = 0, to = 0;
    if (!read(path, content)) {
      std::cerr << path << ": cannot read it\n";
      status = 1;
      continue;
    }
    if (!between(content, d, from, to)) {
      std::cerr << path << ": needs the lines\n"
                << d.begin << "\n"
                << d.end << "\nonce each, in this order\n";
      status = 1;
      continue;
    }
    const std::string want = d.text();
    if (content.compare(from, to - from, want) == 0) continue;
    if (!update) {
      std::cerr << path << ": the function language differs from expression/words.h; make update-words "
                << "writes it. Between its markers it should read:\n"
                << want;
      status = 1;
      continue;
    }
    content.replace(from, to - from, want);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << content) || !out.flush()) {
      std::cerr << path << ": cannot write it\n";
      status = 1;
      continue;
    }
    std::cerr << path << ": updated\n";
  }
  return status;
}
