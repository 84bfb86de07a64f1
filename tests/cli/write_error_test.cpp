// Standard output that cannot be written: the real programs, with standard output on
// /dev/full or closed, end with status 1 and one line on standard error that says why,
// whatever they were writing (a dialogue, a refusal, --help, --version). A standard stream
// left closed is opened on /dev/null, so nothing the program opens later takes its number.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class WriteError : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/write-error-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs `program args` with the input and the shell redirections given; returns the exit
  // status (-1 for a signal) and keeps standard error.
  int run(const std::string& program, const std::string& args, const std::string& input,
          const std::string& redirections) {
    std::ofstream(dir + "/in") << input;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + args + " <'" + dir +
                                "/in' 2>'" + dir + "/err' " + redirections;
    const int status = std::system(command.c_str());
    std::stringstream e;
    e << std::ifstream(dir + "/err").rdbuf();
    err = e.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir, err;
};

TEST_F(WriteError, FullOrClosedStandardOutputIsOneLineAndStatusOne) {
  struct Case {
    const char* program;
    const char* args;
    const char* input;
    const char* redirections;
    const char* why;
  };
  const Case cases[] = {
      {CALCPAD, "--tool differentiator", "sin(\n0\n", ">/dev/full", "No space left on device"},
      {CALCPAD, "--tool integrator", "0\nlog(\n-1\n1\n", ">/dev/full", "No space left on device"},
      {CALCPAD, "--tool cubic", "0\n", ">/dev/full", "No space left on device"},
      {CALCPAD, "--tool quadratic", "1\n-3\n2\n", ">&-", "Bad file descriptor"},
      {CALCPAD, "--help", "", ">/dev/full", "No space left on device"},
      {PLOTPAD, "--version", "", ">/dev/full", "No space left on device"},
      {PLOTPAD, "--version", "", ">&-", "Bad file descriptor"},
      // With standard input closed as well, the first stream opened again must not take
      // standard output's number.
      {CALCPAD, "--tool quadratic", "", "<&- >&-", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    const std::string program = std::filesystem::path(c.program).filename();
    EXPECT_EQ(run(c.program, c.args, c.input, c.redirections), 1) << program << " " << c.args << " " << c.redirections;
    EXPECT_EQ(err, program + ": write error: " + c.why + "\n") << program << " " << c.args << " " << c.redirections;
  }
}

// Output that could be written is not an error, even to a pipe closed after the program ends.
TEST_F(WriteError, OutputThatWasWrittenIsNoError) {
  EXPECT_EQ(run(CALCPAD, "--version", "", ">/dev/null"), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(run(CALCPAD, "--tool quadratic", "1\n-3\n2\n", ">/dev/null"), 0);
  EXPECT_EQ(err, "");
}

}  // namespace
