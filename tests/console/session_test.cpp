// What a terminal session is made of, apart from the terminal itself (tests/e2e/terminal.sh
// drives that in tmux): the history of answers and its file, the watch on standard output,
// and the end of input where a dialogue would begin.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/answers.h"
#include "console/dialogue.h"
#include "console/history.h"
#include "console/output_watch.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/calcpad-history-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ / "state" / "calcpad" / "history";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, path_;
};

// Each question keeps its own answers, oldest first, in a file made with its folders (the
// user's alone); a blank answer and one equal to the newest are not kept, and a new run
// reads what an earlier one kept.
TEST_F(HistoryFile, KeptPerQuestionAcrossRuns) {
  std::string why;
  {
    AnswerHistory h(path_.string());
    EXPECT_TRUE(h.answers("ENTER THE FUNCTION:").empty());
    for (const char* a : {"sin(", "cos(", "cos(", "   ", "sin("})
      EXPECT_TRUE(h.add("ENTER THE FUNCTION:", a, why));
    EXPECT_TRUE(h.add("Enter the point at which derivative is to be computed:", "0", why));
    EXPECT_EQ(h.answers("ENTER THE FUNCTION:"), (std::vector<std::string>{"sin(", "cos(", "sin("}));
  }
  EXPECT_EQ(contents(path_),
            "ENTER THE FUNCTION:\tsin(\nENTER THE FUNCTION:\tcos(\nENTER THE FUNCTION:\tsin(\n"
            "Enter the point at which derivative is to be computed:\t0\n");
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(path_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  AnswerHistory later(path_.string());
  EXPECT_EQ(later.answers("Enter the point at which derivative is to be computed:"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(later.answers("ENTER THE FUNCTION:").size(), 3u);
  EXPECT_TRUE(later.answers("Enter the range:").empty());
}

// At most 1,000 answers a question, the newest; the file too. Nothing is left beside it.
TEST_F(HistoryFile, AtMostAThousandAQuestion) {
  std::string why;
  AnswerHistory h(path_.string());
  for (int k = 0; k < 1005; ++k) ASSERT_TRUE(h.add("q:", std::to_string(k), why));
  ASSERT_TRUE(h.add("other:", "x", why));
  ASSERT_EQ(h.answers("q:").size(), AnswerHistory::kPerQuestion);
  EXPECT_EQ(h.answers("q:").front(), "5");
  EXPECT_EQ(h.answers("q:").back(), "1004");
  AnswerHistory again(path_.string());
  EXPECT_EQ(again.answers("q:"), h.answers("q:"));
  EXPECT_EQ(again.answers("other:"), std::vector<std::string>{"x"});
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

// Two runs at once: what the other wrote meanwhile stays. Lines that are no answer (a file
// damaged or cut short) are passed over.
TEST_F(HistoryFile, AnotherRunsAnswersStay) {
  std::string why;
  AnswerHistory first(path_.string()), second(path_.string());
  ASSERT_TRUE(first.add("q:", "from the first", why));
  ASSERT_TRUE(second.add("q:", "from the second", why));
  EXPECT_EQ(AnswerHistory(path_.string()).answers("q:"),
            (std::vector<std::string>{"from the first", "from the second"}));
  std::ofstream(path_, std::ios::app) << "no tab here\n\tno question\nq:\ta\tb\nq:\tcut short";
  EXPECT_EQ(AnswerHistory(path_.string()).answers("q:"),
            (std::vector<std::string>{"from the first", "from the second", "a\tb", "cut short"}));
}

// A history that cannot be written is no error: the answer is kept for the run, whatever
// was in the way stays as it was, nothing is left beside it, and the reason is given.
TEST_F(HistoryFile, AFileThatCannotBeWritten) {
  fs::create_directories(path_);  // a folder where the file would be
  std::ofstream(path_ / "inside") << "kept";
  std::string why;
  AnswerHistory h(path_.string());
  EXPECT_FALSE(h.add("q:", "new", why));
  EXPECT_NE(why.find("cannot write " + path_.string()), std::string::npos) << why;
  EXPECT_NE(why.find("Is a directory"), std::string::npos) << why;
  EXPECT_EQ(h.answers("q:"), std::vector<std::string>{"new"});
  EXPECT_EQ(contents(path_ / "inside"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(HistoryFile, AFolderThatCannotBeMade) {
  std::ofstream(dir_ / "state") << "a file where the folder would be";
  std::string why;
  AnswerHistory h(path_.string());
  EXPECT_FALSE(h.add("q:", "a", why));
  EXPECT_NE(why.find("cannot make"), std::string::npos) << why;
  EXPECT_EQ(h.answers("q:"), std::vector<std::string>{"a"});
}

// Where the file is: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
TEST(HistoryPlace, FromTheEnvironment) {
  struct Case {
    const char* state;  // nullptr: unset
    const char* home;
    std::string file;
  };
  const Case cases[] = {
      {"/s", "/h", "/s/calcpad/history"},
      {nullptr, "/h", "/h/.local/state/calcpad/history"},
      {"", "/h", "/h/.local/state/calcpad/history"},
      {"relative/state", "/h", "/h/.local/state/calcpad/history"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keptState = oldState ? oldState : "", keptHome = oldHome ? oldHome : "";
  for (const Case& c : cases) {
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(historyFile("calcpad"), c.file)
        << (c.state ? c.state : "(unset)") << ", " << (c.home ? c.home : "");
  }
  oldState ? setenv("XDG_STATE_HOME", keptState.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  oldHome ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
  EXPECT_EQ(historyFile("plotpad").substr(historyFile("plotpad").size() - 16), "/plotpad/history");
}

// The watch passes everything through and knows the current line: the prompt, and the
// question (the prompt, or the line before when the prompt ended its line).
TEST(OutputWatching, TheLineAndTheQuestion) {
  std::ostringstream sink;
  OutputWatch watch(sink.rdbuf());
  std::ostream out(&watch);
  EXPECT_TRUE(watch.atLineStart());
  EXPECT_EQ(watch.question(), "");
  out << "ENTER THE FUNCTION: ";
  EXPECT_FALSE(watch.atLineStart());
  EXPECT_EQ(watch.partialLine(), "ENTER THE FUNCTION: ");
  EXPECT_EQ(watch.question(), "ENTER THE FUNCTION:");
  watch.lineTyped();
  EXPECT_TRUE(watch.atLineStart());
  EXPECT_EQ(watch.partialLine(), "");
  EXPECT_EQ(watch.question(), "") << "nothing asked since the line typed";
  out << "For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n";
  EXPECT_TRUE(watch.atLineStart());
  EXPECT_EQ(watch.question(), "Enter the value of a:");
  out << 'x';
  EXPECT_EQ(watch.partialLine(), "x");
  EXPECT_EQ(sink.str(),
            "ENTER THE FUNCTION: For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\nx");
}

// The watch of a stream is the one it writes through already, or one put in for the time
// being; a line break is written only where the line is not at its start.
TEST(OutputWatching, EndingTheLine) {
  std::ostringstream sink;
  std::ostream out(sink.rdbuf());
  {
    WatchedOutput watched(out);
    watched.endLine();
    out << "Value of the derivative is: 1";
    {
      WatchedOutput inner(out);
      EXPECT_EQ(&inner.watch(), &watched.watch());
      inner.endLine();
    }
    watched.endLine();
    out << "ROOT_1 = ROOT_2 =-1\n";
    watched.endLine();
  }
  EXPECT_EQ(out.rdbuf(), sink.rdbuf()) << "the stream's own buffer is back";
  EXPECT_EQ(sink.str(), "Value of the derivative is: 1\nROOT_1 = ROOT_2 =-1\n");
}

// The end of input at the first question of a dialogue begun for asking again: the reader
// writes nothing. At a later question, on another stream, or after reset, it is refused
// as ever.
TEST(AskingAgainInput, TheEndWhereADialogueBegins) {
  struct Case {
    const char* name;
    std::string input;
    int reads;  // numbers read before the end
    bool endedAtStart;
    std::string output;
  };
  const Case cases[] = {
      {"nothing", "", 0, true, ""},
      {"white space", " \n\t\n", 0, true, ""},
      {"an answer, then the end", "1\n", 1, false, "Bad input.Expected a number for b.\n"},
      {"letters", "abc", 0, false, "Bad input.Expected a number for a.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    std::ostringstream out;
    dialogue::begin(in);
    double v = 0;
    int reads = 0;
    while (readNumber(in, out, v, reads == 0 ? "a" : "b")) ++reads;
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(dialogue::ended(), c.endedAtStart);
    EXPECT_EQ(out.str(), c.output);
    dialogue::reset();
  }
  std::istringstream other(""), in("");
  std::ostringstream out;
  dialogue::begin(in);
  double v = 0;
  EXPECT_FALSE(readNumber(other, out, v, "the other"));
  EXPECT_EQ(out.str(), "Bad input.Expected a number for the other.\n") << "another stream: refused";
  dialogue::reset();
  EXPECT_FALSE(readFunction(in, out).has_value());
  EXPECT_FALSE(dialogue::ended());
  EXPECT_EQ(out.str(), "Bad input.Expected a number for the other.\nBad input.No function was given.\n");
}

// After an answer that could not be read, the rest of its line goes; at the end of input,
// and after a refusal that read everything, nothing is skipped.
TEST(AskingAgainInput, Recovering) {
  struct Case {
    const char* name;
    std::string input;
    std::string next;  // what the next dialogue reads first
  };
  const Case cases[] = {
      {"letters with more on the line", "zero 5 6\n7 8\n", "7"},
      {"letters at the end of the input", "zero", ""},
      {"a number too large", "1e999 2\n3\n", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    std::ostringstream out;
    double v = 0;
    EXPECT_FALSE(readNumber(in, out, v, "a"));
    dialogue::recover(in);
    EXPECT_TRUE(in.good() || in.eof());
    std::string word;
    in >> word;
    EXPECT_EQ(word, c.next);
  }
  std::istringstream whole("1 2\n3\n");
  double v = 0;
  whole >> v;
  dialogue::recover(whole);
  std::string word;
  whole >> word;
  EXPECT_EQ(word, "2") << "a stream in good order is left alone";
}

}  // namespace
