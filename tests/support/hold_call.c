// Preloaded (LD_PRELOAD) into a program under test, it holds the program at one chosen call
// among those that touch the files of one folder, so that a test can send a signal at
// exactly that moment of a write: before the call is made, with every call before it made.
//
// The environment says what to hold:
//   HOLD_DIR     the folder, an absolute path without links;
//   HOLD_AT      the number, from 1, of the call to hold;
//   HOLD_REPORT  a FIFO (or a file) that gets one line:
//                "held NAME" when the HOLD_AT-th call, NAME, is reached: the call is not
//                made, and the thread waits for good (a signal must end the program);
//                "ended COUNT" when the program ends without reaching it, COUNT calls counted.
// A call counts when it names a path in the folder (a relative one from the working folder
// or from the folder its descriptor argument is open on) or a descriptor of a file in it
// (an unnamed file made there included): the calls that find, make, write, flush, name,
// rename, remove and close files, listed below. The calls made once the hold has been
// reached (those of a signal handler) are made and not held.
//
// With HOLD_AT set, SIGINT and SIGTERM begin at their default action, as they do for a
// program started from a terminal (a shell starts its background jobs with SIGINT ignored).
//
// On its own, HOLD_NO_TMPFILE (set to anything) makes the program's file system one without
// unnamed files: an open with O_TMPFILE fails with EOPNOTSUPP, as on such a file system.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

static const char* dir;
static size_t dirLength;
static long holdAt;
static int report = -1;
static long counted;  // the program's file calls are made by one thread at a time
static int held;
static int noUnnamedFiles;

static void say(const char* word, const char* what) {
  if (report < 0) return;
  char line[128];
  size_t n = 0;
  for (const char* p = word; *p && n < sizeof line - 2; ++p) line[n++] = *p;
  line[n++] = ' ';
  for (const char* p = what; *p && n < sizeof line - 1; ++p) line[n++] = *p;
  line[n++] = '\n';
  ssize_t ignored = write(report, line, n);
  (void)ignored;
}

__attribute__((constructor)) static void start(void) {
  noUnnamedFiles = getenv("HOLD_NO_TMPFILE") != NULL;
  dir = getenv("HOLD_DIR");
  const char* at = getenv("HOLD_AT");
  const char* to = getenv("HOLD_REPORT");
  if (!dir || !at || !to) {
    dir = NULL;
    return;
  }
  dirLength = strlen(dir);
  holdAt = strtol(at, NULL, 10);
  report = open(to, O_WRONLY | O_CLOEXEC);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

__attribute__((destructor)) static void end(void) {
  if (!dir || held) return;
  char number[24];
  int n = (int)sizeof number - 1;
  number[n] = '\0';
  long c = counted;
  do {
    number[--n] = (char)('0' + c % 10);
    c /= 10;
  } while (c > 0 && n > 0);
  say("ended", number + n);
}

static int inFolder(const char* path) {
  return strncmp(path, dir, dirLength) == 0 && (path[dirLength] == '/' || path[dirLength] == '\0');
}

// The file open at fd, as /proc names it.
static int pathOf(int fd, char* path, size_t size) {
  char link[32] = "/proc/self/fd/";
  char digits[16];
  int n = 0;
  unsigned value = (unsigned)fd;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value > 0);
  size_t at = strlen(link);
  while (n > 0) link[at++] = digits[--n];
  link[at] = '\0';
  ssize_t got = readlink(link, path, size - 1);
  if (got < 0) return 0;
  path[got] = '\0';
  return 1;
}

static int descriptorInFolder(int fd) {
  char path[PATH_MAX];
  return dir && fd >= 0 && pathOf(fd, path, sizeof path) && inFolder(path);
}

static int pathInFolder(int dirfd, const char* path) {
  if (!dir || !path) return 0;
  if (path[0] == '/') return inFolder(path);
  char full[2 * PATH_MAX];
  if (dirfd == AT_FDCWD) {
    if (!getcwd(full, PATH_MAX)) return 0;
  } else if (!pathOf(dirfd, full, PATH_MAX)) {
    return 0;
  }
  if (path[0]) {
    strcat(full, "/");
    strncat(full, path, PATH_MAX);
  }
  return inFolder(full);
}

// Counts a call that touches the folder, and holds the chosen one.
static void reached(int touches, const char* name) {
  if (!touches || held) return;
  if (++counted != holdAt) return;
  held = 1;
  say("held", name);
  for (;;) pause();
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// Whether an open must fail as on a file system without unnamed files.
static int refused(int flags) {
  if (!noUnnamedFiles || (flags & O_TMPFILE) != O_TMPFILE) return 0;
  errno = EOPNOTSUPP;
  return 1;
}

static mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

// open, open64, openat and openat64, all made as openat.
static int heldOpen(int dirfd, const char* path, int flags, mode_t mode, const char* name) {
  reached(pathInFolder(dirfd, path), name);
  if (refused(flags)) return -1;
  return REAL(openat)(dirfd, path, flags, mode);
}
#define MODE(flags, mode) \
  va_list args;           \
  va_start(args, flags);  \
  mode_t mode = modeOf(flags, args); \
  va_end(args)

int open(const char* path, int flags, ...) {
  MODE(flags, mode);
  return heldOpen(AT_FDCWD, path, flags, mode, "open");
}
int open64(const char* path, int flags, ...) {
  MODE(flags, mode);
  return heldOpen(AT_FDCWD, path, flags, mode, "open");
}
int openat(int dirfd, const char* path, int flags, ...) {
  MODE(flags, mode);
  return heldOpen(dirfd, path, flags, mode, "openat");
}
int openat64(int dirfd, const char* path, int flags, ...) {
  MODE(flags, mode);
  return heldOpen(dirfd, path, flags, mode, "openat");
}
// What fortified callers call for open and openat without a mode.
int __open_2(const char* path, int flags) { return heldOpen(AT_FDCWD, path, flags, 0, "open"); }
int __openat_2(int dirfd, const char* path, int flags) { return heldOpen(dirfd, path, flags, 0, "openat"); }

int fstat(int fd, struct stat* st) {
  reached(descriptorInFolder(fd), "fstat");
  return REAL(fstat)(fd, st);
}
int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  reached(pathInFolder(dirfd, path), "fstatat");
  return REAL(fstatat)(dirfd, path, st, flags);
}
int fstatfs(int fd, struct statfs* st) {
  reached(descriptorInFolder(fd), "fstatfs");
  return REAL(fstatfs)(fd, st);
}
int faccessat(int dirfd, const char* path, int how, int flags) {
  reached(pathInFolder(dirfd, path), "faccessat");
  return REAL(faccessat)(dirfd, path, how, flags);
}
ssize_t readlinkat(int dirfd, const char* path, char* text, size_t size) {
  reached(pathInFolder(dirfd, path), "readlinkat");
  return REAL(readlinkat)(dirfd, path, text, size);
}
ssize_t write(int fd, const void* bytes, size_t size) {
  if (fd != report) reached(descriptorInFolder(fd), "write");
  return REAL(write)(fd, bytes, size);
}
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  reached(descriptorInFolder(fd), "pwrite");
  return REAL(pwrite)(fd, bytes, size, offset);
}
ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
  reached(descriptorInFolder(fd), "pwrite");
  return REAL(pwrite64)(fd, bytes, size, offset);
}
int fallocate(int fd, int mode, off_t offset, off_t size) {
  reached(descriptorInFolder(fd), "fallocate");
  return REAL(fallocate)(fd, mode, offset, size);
}
int ftruncate(int fd, off_t size) {
  reached(descriptorInFolder(fd), "ftruncate");
  return REAL(ftruncate)(fd, size);
}
int fsync(int fd) {
  reached(descriptorInFolder(fd), "fsync");
  return REAL(fsync)(fd);
}
int fdatasync(int fd) {
  reached(descriptorInFolder(fd), "fdatasync");
  return REAL(fdatasync)(fd);
}
int fchmod(int fd, mode_t mode) {
  reached(descriptorInFolder(fd), "fchmod");
  return REAL(fchmod)(fd, mode);
}
int fchown(int fd, uid_t owner, gid_t group) {
  reached(descriptorInFolder(fd), "fchown");
  return REAL(fchown)(fd, owner, group);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  reached(pathInFolder(toDir, to) || pathInFolder(fromDir, from), "linkat");
  return REAL(linkat)(fromDir, from, toDir, to, flags);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  reached(pathInFolder(toDir, to) || pathInFolder(fromDir, from), "renameat");
  return REAL(renameat)(fromDir, from, toDir, to);
}
int rename(const char* from, const char* to) {
  reached(pathInFolder(AT_FDCWD, to) || pathInFolder(AT_FDCWD, from), "rename");
  return REAL(rename)(from, to);
}
int unlinkat(int dirfd, const char* path, int flags) {
  reached(pathInFolder(dirfd, path), "unlinkat");
  return REAL(unlinkat)(dirfd, path, flags);
}
int unlink(const char* path) {
  reached(pathInFolder(AT_FDCWD, path), "unlink");
  return REAL(unlink)(path);
}
int close(int fd) {
  reached(descriptorInFolder(fd), "close");
  return REAL(close)(fd);
}
