/*
 * Compares generated text with the copy held between two marker lines of each listed file, and
 * rewrites the copy on request. Each document goes through the same steps: read the whole file,
 * locate the span between its markers, build the wanted text, compare, then report or replace. A
 * failure sets the status to 1 and moves on to the next document, so one run reports on them all.
 */
#include "cli/documents.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {

namespace {

bool read(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file makes this insertion set failbit on s, which does no harm: content ends up empty
  // and the marker search then refuses it.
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
  // With nothing between the markers, to equals from, and the character before it is the first
  // marker's own line break, so an empty span passes.
  if (to == std::string::npos || content[to - 1] != '\n') return false;
  return content.find(end, to + 1) == std::string::npos;
}

}  // namespace

// The superscripts the help writes, in UTF-8.
constexpr std::string_view kSquared = "\u00b2", kCubed = "\u00b3";

std::string roffEscaped(std::string_view s) {
  std::string r;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '-')
      r += "\\-";
    else if (c == '\\')
      r += "\\e";
    else if (s.substr(k, kSquared.size()) == kSquared || s.substr(k, kCubed.size()) == kCubed) {
      // Both superscripts are two bytes in UTF-8 with the same first byte, so the second one
      // decides; the extra step of k then skips it.
      r += s[k + 1] == '\xb2' ? "\\(S2" : "\\(S3";
      ++k;
    } else
      r += c;
  }
  if (!r.empty() && (r[0] == '.' || r[0] == '\'')) r = "\\&" + r;
  return r;
}

int documentsMain(int argc, char** argv, std::span<const Document> documents, const char* what,
                  const char* source) {
  const bool update = argc == 3 && std::strcmp(argv[1], "--update") == 0;
  if (argc != 3 || (!update && std::strcmp(argv[1], "--check") != 0)) {
    std::cerr << "usage: " << argv[0] << " --check|--update SOURCE_DIR\n";
    return 2;
  }
  const std::string root = argv[2];
  int status = 0;
  for (const Document& d : documents) {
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
    // Text that isn't empty must end in a line break: otherwise, once written, the end marker
    // would not start its line and the next run would reject the file.
    const std::string want = d.text();
    if (content.compare(from, to - from, want) == 0) continue;
    if (!update) {
      std::cerr << path << ": " << what << " differs from " << source << "; make update-words "
                << "writes it. Between its markers it should read:\n"
                << want;
      status = 1;
      continue;
    }
    content.replace(from, to - from, want);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors that would otherwise surface only in the destructor,
    // unreported.
    if (!(out << content) || !out.flush()) {
      std::cerr << path << ": cannot write it\n";
      status = 1;
      continue;
    }
    std::cerr << path << ": updated\n";
  }
  return status;
}

}  // namespace cli
