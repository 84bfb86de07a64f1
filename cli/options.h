// The command line of both programs, read as GNU programs read theirs: long options
// (--name VALUE or --name=VALUE, unique abbreviations accepted), "--" ending the options,
// --help and --version built in. Each program describes itself in one table; one parser
// serves both.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// One option of a program, besides --help and --version.
struct Option {
  const char* name;       // the long name, without the dashes
  const char* valueName;  // the value's name in the usage text; nullptr for a flag
  const char* help;       // one line for --help
  char letter = 0;        // the short form, -LETTER, or 0 for none
  int values = 1;         // how many arguments the value takes ("--y-range LOW HIGH": 2)
  int times = 1;          // how many times it may be given; more than once keeps every value
};

struct Program {
  const char* name;                 // "calcpad": messages begin with it, --version prints it
  const char* summary;              // the first line of --help after the usage line
  std::span<const Option> options;  // in the order --help lists them
  const char* details;              // further text for --help (may be empty)
  std::string (*more)() = nullptr;  // text for the end of --help, made when it is shown
};

// The options given, by name; a flag maps to an empty string, an option of more than one
// value to its values joined by single spaces. A repeated option keeps its last value, but
// one that may be given several times (Option::times) keeps each value, in order, joined by
// line breaks (values); given more often than that is a usage error.
using Given = std::map<std::string, std::string>;

// The values of an option that may be given several times, in order.
std::vector<std::string> values(const Given& given, const char* name);

// Reads the arguments. -h is --help. Returns nothing when the program should go on with `given`.
// Otherwise returns the exit status the program ends with: 0 after --help (the usage on
// out) or --version (one line "NAME X.Y.Z" on out); 2 after a usage error (one line on
// err naming the problem and pointing to --help, nothing on out). Options are taken in
// order: the first of --help, --version or an error decides. Non-option arguments are
// errors: neither program takes any.
std::optional<int> parse(const Program& program, int argc, char** argv, Given& given, std::ostream& out,
                         std::ostream& err);

// Writes "NAME: PROBLEM (try 'NAME --help')" on err and returns 2, the status of a usage
// error: for problems found in an option's value after parse.
int usageError(const Program& program, const std::string& problem, std::ostream& err);

// The width --help's lines keep to.
constexpr std::size_t kHelpWidth = 72;

// The text with its blanks turned into line breaks where a line would pass `width`
// characters; a word longer than the width stands on a line of its own.
std::string wrapped(const std::string& text, std::size_t width);

// The project's version, "X.Y.Z".
const char* version();

}  // namespace cli
