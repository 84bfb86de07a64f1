// The option parser on a program of its own: a value option, a flag (neither program has a
// flag of its own) and an option of two values, in every form getopt_long accepts, and
// every kind of refusal.
// The two programs' own tables are checked on the real programs (tests/e2e/cli.sh).
#include "cli/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr cli::Option kOptions[] = {
    {"shape", "NAME", "the shape to draw:\ncircle or square"},
    {"quiet", nullptr, "say nothing"},
    {"move", "DX DY", "move the shape by DX DY", 0, 2},
    {"with", "NAME", "draw another shape too, up to 3", 0, 1, 3},
};
std::string moreWords() { return "Made when asked for.\n"; }
constexpr cli::Program kDemo{"demo", "Draws a shape.", kOptions, "More words.\n", moreWords};

struct Case {
  std::vector<std::string> args;
  int status;  // -1: the program goes on
  cli::Given given;
  std::string out, err;
};

std::string tried(const std::string& problem) { return "demo: " + problem + " (try 'demo --help')\n"; }

const std::string kHelp =
    "Usage: demo [--shape NAME] [--quiet] [--move DX DY] [--with NAME] [--help] [--version]\n"
    "Draws a shape.\n"
    "\n"
    "Options:\n"
    "  --shape NAME  the shape to draw:\n"
    "                circle or square\n"
    "  --quiet       say nothing\n"
    "  --move DX DY  move the shape by DX DY\n"
    "  --with NAME   draw another shape too, up to 3\n"
    "  -h, --help    show this help and end\n"
    "  --version     show the version and end\n"
    "\n"
    "More words.\n"
    "\n"
    "Made when asked for.\n";

const Case kCases[] = {
    {{}, -1, {}, "", ""},
    {{"--shape", "circle"}, -1, {{"shape", "circle"}}, "", ""},
    {{"--shape=circle"}, -1, {{"shape", "circle"}}, "", ""},
    {{"--sh", "circle", "--q"}, -1, {{"shape", "circle"}, {"quiet", ""}}, "", ""},  // abbreviations
    {{"--shape=", "--quiet"}, -1, {{"shape", ""}, {"quiet", ""}}, "", ""},          // an empty value
    {{"--shape", "a", "--shape", "b"}, -1, {{"shape", "b"}}, "", ""},               // the last one counts
    {{"--shape", "--quiet"}, -1, {{"shape", "--quiet"}}, "", ""},  // a value may look like an option
    {{"--quiet", "--", "--shape"}, 2, {}, "", tried("unexpected argument '--shape'")},
    {{"--help"}, 0, {}, kHelp, ""},
    {{"-h"}, 0, {}, kHelp, ""},
    {{"-hq"}, 0, {}, kHelp, ""},  // -h decides before the unknown -q
    {{"--shape", "c", "-h"}, 0, {}, kHelp, ""},
    {{"--he"}, 0, {}, kHelp, ""},
    {{"--version"}, 0, {}, "demo " + std::string(cli::version()) + "\n", ""},
    {{"--help", "--bogus"}, 0, {}, kHelp, ""},  // the first of --help, --version or an error decides
    {{"--version", "--help"}, 0, {}, "demo " + std::string(cli::version()) + "\n", ""},
    {{"--bogus", "--help"}, 2, {}, "", tried("unknown option '--bogus'")},
    {{"--bogus=1"}, 2, {}, "", tried("unknown option '--bogus'")},
    {{"-q"}, 2, {}, "", tried("unknown option '-q'")},
    {{"-qx"}, 2, {}, "", tried("unknown option '-q'")},
    {{"--shape"}, 2, {}, "", tried("option '--shape' needs a value")},
    {{"--sha"}, 2, {}, "", tried("option '--shape' needs a value")},
    {{"--quiet=yes"}, 2, {}, "", tried("option '--quiet' takes no value")},
    {{"--help=me"}, 2, {}, "", tried("option '--help' takes no value")},
    {{"circle"}, 2, {}, "", tried("unexpected argument 'circle'")},
    {{"-"}, 2, {}, "", tried("unexpected argument '-'")},
    {{"circle", "--help"}, 2, {}, "", tried("unexpected argument 'circle'")},
    {{"--quiet", "circle"}, 2, {}, "", tried("unexpected argument 'circle'")},
    // An option of two values takes the next two arguments, whatever they look like.
    {{"--move", "1", "-2"}, -1, {{"move", "1 -2"}}, "", ""},
    {{"--move=-1", "--2", "--quiet"}, -1, {{"move", "-1 --2"}, {"quiet", ""}}, "", ""},
    {{"--mo", "1", "2", "--move", "3", "4"}, -1, {{"move", "3 4"}}, "", ""},
    {{"--move", "1"}, 2, {}, "", tried("option '--move' needs 2 values")},
    {{"--move"}, 2, {}, "", tried("option '--move' needs a value")},
    {{"--move", "1", "2", "3"}, 2, {}, "", tried("unexpected argument '3'")},
    // An option that may be given several times keeps each value, in order, up to its limit.
    {{"--with", "a b", "--shape", "c", "--with", "--d"}, -1, {{"with", "a b\n--d"}, {"shape", "c"}}, "", ""},
    {{"--with", "a", "--with", "b", "--with", ""}, -1, {{"with", "a\nb\n"}}, "", ""},
    {{"--with", "a", "--with", "b", "--with", "c", "--with", "d"}, 2, {}, "",
     tried("option '--with' may be given at most 3 times")},
};

TEST(Options, EachCaseGivesItsStatusValuesAndLines) {
  // All cases in one process, one after another: the parser starts afresh each time.
  for (const Case& c : kCases) {
    std::vector<std::string> words{"demo"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    cli::Given given;
    std::ostringstream out, err;
    std::optional<int> status =
        cli::parse(kDemo, static_cast<int>(words.size()), argv.data(), given, out, err);
    std::string label = "args:";
    for (const std::string& a : c.args) label += " [" + a + "]";
    EXPECT_EQ(status.value_or(-1), c.status) << label;
    if (c.status == -1) {
      EXPECT_EQ(given, c.given) << label;
    }
    EXPECT_EQ(out.str(), c.out) << label;
    EXPECT_EQ(err.str(), c.err) << label;
  }
}

TEST(Options, TheValuesOfARepeatedOptionInOrder) {
  EXPECT_EQ(cli::values({{"with", "a b\n\n--d"}}, "with"), (std::vector<std::string>{"a b", "", "--d"}));
  EXPECT_EQ(cli::values({{"with", ""}}, "with"), (std::vector<std::string>{""}));
  EXPECT_EQ(cli::values({{"shape", "c"}}, "with"), (std::vector<std::string>{}));
}

}  // namespace

// A line may be exactly the width, never one more; a longer word stands alone.
TEST(Options, WrappedKeepsLinesToTheWidth) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* want;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 7, "aaa bbb\nccc"},
      {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
      {"aaa bbb ccc", 11, "aaa bbb ccc"},
      {"aaa bbb ccc", 10, "aaa bbb\nccc"},
      {"a longword b", 4, "a\nlongword\nb"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::wrapped(c.text, c.width), c.want) << c.text << " at " << c.width;
}
