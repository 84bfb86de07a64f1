#include "cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace cli {

namespace {

const char* programName = "";
int firstError = 0;  // errno of the first write to standard output that failed

void noteError() {
  if (firstError == 0) firstError = errno ? errno : EIO;
}

// std::cout's own buffer as the library makes it (every write handed straight to stdio's
// stdout, so output written through either keeps its order), but noting why a write
// failed when it fails: by exit errno may long have been set again by something else.
class CheckedStdout : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    if (std::putc(traits_type::to_char_type(c), stdout) == EOF) {
      noteError();
      return traits_type::eof();
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t done = std::fwrite(s, 1, static_cast<std::size_t>(n), stdout);
    if (done < static_cast<std::size_t>(n)) noteError();
    return static_cast<std::streamsize>(done);
  }
  int sync() override {
    if (std::fflush(stdout) == 0) return 0;
    noteError();
    return -1;
  }
};

// A standard stream left closed is opened on /dev/null for the other direction.
void openIfClosed(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int got = open("/dev/null", flags);
  if (got >= 0 && got != fd) {  // a lower one was closed as well and took it: move it up
    dup2(got, fd);
    close(got);
  }
}

void checkAtExit() {
  std::cout.flush();
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  if (flushFailed) noteError();
  if (!std::ferror(stdout) && !std::cout.bad() && !flushFailed) return;
  const int why = firstError ? firstError : EIO;
  std::fprintf(stderr, "%s: write error: %s\n", programName, std::strerror(why));
  std::fflush(stderr);
  _exit(1);  // already exiting: the rest of exit's work is for output that is lost
}

}  // namespace

void checkOutputAtExit(const char* program) {
  openIfClosed(STDIN_FILENO, O_WRONLY);
  openIfClosed(STDOUT_FILENO, O_RDONLY);
  openIfClosed(STDERR_FILENO, O_RDONLY);
  programName = program;
  // Never destroyed: std::cout is flushed at exit after every static object has gone.
  static CheckedStdout* buffer = new CheckedStdout;
  std::cout.rdbuf(buffer);
  std::atexit(checkAtExit);
}

}  // namespace cli
