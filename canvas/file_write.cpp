#include "canvas/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace canvas_detail {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path

bool failed(std::string& error, int why) {
  error = std::strerror(why);
  return false;
}

// The folder part of a path, with its slash ("" for a name in the working folder).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Follows symbolic links in the last part of path until it names something else or
// nothing; errno-style error on failure.
int followLinks(std::string& path) {
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (hops == kMaxLinks) return ELOOP;
    std::vector<char> target(static_cast<std::size_t>(st.st_size) + 2);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;  // changed meanwhile
    const std::string next(target.data(), static_cast<std::size_t>(n));
    if (next[0] == '/')
      path = next;
    else
      path = folderOf(path).append(next);
  }
}

// The file a write to path reaches: target names it and, when it exists, st describes it.
// Symbolic links in the last part of path are followed for a regular file or a new one.
// Anything else (a device, a pipe, also one reached through the links of /proc that name
// no file) is named by path itself, which the kernel follows when it is opened. A
// directory is an error; errno-style error, 0 when none.
int reach(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  target = path;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    exists = true;
    return S_ISDIR(st.st_mode) ? EISDIR : 0;
  }
  if (const int why = followLinks(target)) return why;
  exists = stat(target.c_str(), &st) == 0;
  return exists || errno == ENOENT ? 0 : errno;
}

// Writes all of bytes at offset, or where the file stands for an offset of -1 (something
// that is not a regular file has no offsets); false with the error in why.
bool writeAll(int fd, const std::string& bytes, off_t offset, int& why) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const char* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n =
        offset < 0 ? write(fd, from, left) : pwrite(fd, from, left, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file beside path, named after it and unused so far, with the given mode (before
// the umask); -1 with errno on failure.
int openTemporary(const std::string& path, mode_t mode, std::string& temporary) {
  const std::string folder = folderOf(path);
  const std::string base = path.substr(folder.size());
  for (int n = 0;; ++n) {
    temporary = folder;
    temporary.append(".").append(base).append(".").append(std::to_string(getpid()));
    temporary.append("-").append(std::to_string(n)).append(".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || n >= 100) return fd;
  }
}

// While one lives, a write past the file-size limit (ulimit -f) fails with EFBIG, as one
// on a full disk does, instead of ending the program with SIGXFSZ.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

enum class Outcome { written, failed, notThisWay };

// The contents into a temporary file beside target, renamed over it. `old`, when given, is
// the file being replaced: the temporary file gets its owner, group and mode first, and
// when it cannot (or the temporary file cannot be made there at all, for a folder the user
// may not write), nothing has been changed and the answer is notThisWay.
Outcome replaceByRename(const std::string& target, const std::string& bytes, const struct stat* old,
                        int& why) {
  std::string temporary;
  const int fd = openTemporary(target, old ? 0600 : 0666, temporary);
  if (fd < 0) {
    why = errno;
    return old && (why == EACCES || why == EPERM || why == EROFS) ? Outcome::notThisWay : Outcome::failed;
  }
  auto result = [&](Outcome outcome, int error) {
    if (outcome != Outcome::written) {
      why = error;
      unlink(temporary.c_str());
    }
    return outcome;
  };
  if (old) {
    // The owner first: changing it may clear the set-user and set-group bits of the mode.
    const bool sameOwner = old->st_uid == geteuid() && old->st_gid == getegid();
    if ((!sameOwner && fchown(fd, old->st_uid, old->st_gid) != 0) || fchmod(fd, old->st_mode & 07777) != 0) {
      const int error = errno;
      close(fd);
      return result(Outcome::notThisWay, error);
    }
  }
  int error = 0;
  bool ok = writeAll(fd, bytes, 0, error);
  if (ok && fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    close(fd);
    return result(Outcome::failed, error);
  }
  if (close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) return result(Outcome::failed, errno);
  return Outcome::written;
}

// The contents written over the file itself, which keeps everything but its contents.
bool writeInPlace(const std::string& target, const std::string& bytes, const struct stat& old, int& why) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = errno;
    return false;
  }
  bool ok;
  if (S_ISREG(old.st_mode)) {
    // The space first: a full disk or a size limit refuses the write here, with the old
    // contents as they were.
    const off_t size = static_cast<off_t>(bytes.size());
    int reserved = size > 0 ? posix_fallocate(fd, 0, size) : 0;
    if (reserved == EINVAL || reserved == EOPNOTSUPP) reserved = 0;  // nothing to reserve with here
    if (reserved != 0) {
      why = reserved;
      // A reservation that failed part way may have made the file longer (and if this
      // fails too, the reason to tell stays the first).
      if (ftruncate(fd, old.st_size) != 0) why = reserved;
      close(fd);
      return false;
    }
    ok = writeAll(fd, bytes, 0, why);
    if (ok && (ftruncate(fd, size) != 0 || fsync(fd) != 0)) {
      why = errno;
      ok = false;
    }
  } else {
    ok = writeAll(fd, bytes, -1, why);
  }
  if (close(fd) != 0 && ok) {
    why = errno;
    ok = false;
  }
  return ok;
}

}  // namespace

bool mayWriteFile(const std::string& path, std::string& error) {
  std::string target;
  struct stat st {};
  bool exists = false;
  if (const int why = reach(path, target, st, exists)) return failed(error, why);
  if (!exists) {
    const std::string folder = folderOf(target);
    if (faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      return failed(error, errno);
    return true;
  }
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed(error, errno);
  return true;
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& error) {
  const FileSizeSignalIgnored limitFailsTheWrite;
  std::string target;
  struct stat st {};
  bool exists = false;
  if (const int why = reach(path, target, st, exists)) return failed(error, why);
  int why = 0;
  if (!exists) return replaceByRename(target, bytes, nullptr, why) == Outcome::written || failed(error, why);
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed(error, errno);
  // Renaming a new file into place keeps the old one whole until the new one is complete;
  // it can keep what the file is only for a file of one link whose owner the user can give.
  if (S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_uid == geteuid() || geteuid() == 0)) {
    const Outcome outcome = replaceByRename(target, bytes, &st, why);
    if (outcome == Outcome::written) return true;
    if (outcome == Outcome::failed) return failed(error, why);
  }
  return writeInPlace(target, bytes, st, why) || failed(error, why);
}

}  // namespace canvas_detail
