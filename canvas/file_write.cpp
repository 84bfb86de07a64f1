#include "canvas/file_write.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "signals/ending.h"

namespace canvas_detail {

namespace {

constexpr int kMaxLinks = 40;    // as the kernel allows in one path
constexpr int kMaxAttempts = 5;  // of a write whose file changed while it was found
constexpr int kMaxNames = 1000;  // tried by writeNewFile

// What went wrong: the system's reason, or a text of ours.
struct Failure {
  int why = 0;
  std::string text;
  explicit operator bool() const { return why != 0; }
};

Failure systemFailure(int why) { return {why, {}}; }

bool failed(std::string& error, const Failure& failure) {
  error = failure.text.empty() ? std::strerror(failure.why) : failure.text;
  return false;
}

// A file descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Closes it and tells whether that went well (errno-style error, 0 when it did).
  int closeChecked() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

Descriptor openFolder(const char* path) { return Descriptor(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// ---- Finding where a write lands --------------------------------------------------------

// What a path names once its links are followed.
struct Place {
  enum class Kind {
    none,       // nothing: a new file is made
    file,       // a regular file
    other,      // something else that is not a folder (a device, a pipe), written as it is
    kernelLink  // a link of /proc, which only the kernel can follow (/proc/self/fd/1)
  };
  Descriptor folder;  // opened with O_PATH: it stays the folder that was found
  std::string name;   // the last name, in that folder
  Kind kind = Kind::none;
  struct stat st {};  // of the file or the other thing
};

std::vector<std::string> namesOf(std::string_view path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) names.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return names;
}

// The kernel's rule for following a link (fs.protected_symlinks): in a sticky folder that
// everyone may write, only a link of the follower's or of the folder's owner.
bool mayFollow(const struct stat& folder, const struct stat& link) {
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & shared) != shared) return true;
  return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

std::string notFollowed(const std::string& link) {
  std::string text = "the symbolic link ";
  text += link;
  text += " is not followed: in a sticky folder that everyone may write, only a link of the folder's owner or of";
  text += " your own is";
  return text;
}

bool onProc(int folder) {
  struct statfs fs {};
  return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The contents of the link opened (O_PATH | O_NOFOLLOW) as link, of size bytes as fstat
// said; errno-style error.
int readLink(int link, off_t size, std::string& text) {
  // Some file systems give links a size of 0.
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : PATH_MAX) + 2);
  const ssize_t n = readlinkat(link, "", buffer.data(), buffer.size());
  if (n < 0) return errno;
  if (static_cast<std::size_t>(n) >= buffer.size()) return ENAMETOOLONG;  // changed meanwhile
  text.assign(buffer.data(), static_cast<std::size_t>(n));
  return text.empty() ? ENOENT : 0;
}

// Follows path one name at a time, each opened without following it from the folder
// reached so far (so nothing can be switched in between), and links as described in
// file_write.h.
Failure find(const std::string& path, Place& place) {
  if (path.empty()) return systemFailure(ENOENT);
  if (path.back() == '/') return systemFailure(EISDIR);
  std::deque<std::string> rest;
  for (std::string& name : namesOf(path)) rest.push_back(std::move(name));
  Descriptor folder = openFolder(path[0] == '/' ? "/" : ".");
  if (!folder) return systemFailure(errno);
  std::string shown = path[0] == '/' ? "/" : "";  // the path to the folder, for a message
  for (int links = 0;;) {
    if (rest.empty()) return systemFailure(EISDIR);  // "/", or a link to "/"
    std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    Descriptor it(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!it) {
      if (errno != ENOENT || !last) return systemFailure(errno);
      place = {std::move(folder), std::move(name), Place::Kind::none, {}};
      return {};
    }
    struct stat st {};
    if (fstat(it.get(), &st) != 0) return systemFailure(errno);
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return systemFailure(ELOOP);
      struct stat folderStat {};
      if (fstat(folder.get(), &folderStat) != 0) return systemFailure(errno);
      if (!mayFollow(folderStat, st)) return {EACCES, notFollowed(shown + name)};
      if (onProc(folder.get())) {
        if (last) {
          place = {std::move(folder), std::move(name), Place::Kind::kernelLink, {}};
          return {};
        }
        Descriptor next(openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next) return systemFailure(errno);
        folder = std::move(next);
        shown += name + "/";
        continue;
      }
      std::string text;
      if (const int why = readLink(it.get(), st.st_size, text)) return systemFailure(why);
      if (last && text.back() == '/') return systemFailure(EISDIR);
      const std::vector<std::string> names = namesOf(text);
      rest.insert(rest.begin(), names.begin(), names.end());
      if (text[0] == '/') {
        folder = openFolder("/");
        if (!folder) return systemFailure(errno);
        shown = "/";
      }
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (last) return systemFailure(EISDIR);
      folder = std::move(it);
      shown += name + "/";
      continue;
    }
    if (!last) return systemFailure(ENOTDIR);
    place = {std::move(folder), std::move(name), S_ISREG(st.st_mode) ? Place::Kind::file : Place::Kind::other, st};
    return {};
  }
}

// ---- What a signal that ends the program must leave --------------------------------------

// The write as the signal handler sees it (signals/ending.h): the fields are set before the
// phase that uses them, and changed only while the phase is idle.
struct Ending {
  enum Phase : int {
    idle,     // nothing to do: the old file is whole, or the new one complete
    named,    // a temporary name of ours stands in folder: it is removed
    inPlace,  // the file at fd is being written in place: the copy is completed
  };
  std::atomic<int> phase{idle};
  int folder = -1;
  char name[NAME_MAX + 1] = {};
  dev_t device = 0;  // the file that name must still name to be removed; an inode of 0: any
  ino_t inode = 0;   // regular file of the user's (a random name, armed before it is made)
  int fd = -1;
  const char* bytes = nullptr;
  std::size_t size = 0;
};

// Async-signal-safe: fstatat, unlinkat, pwrite, ftruncate, fsync.
void onEndingSignal(void* context) {
  const Ending& e = *static_cast<const Ending*>(context);
  const int phase = e.phase.load();
  if (phase == Ending::named) {
    struct stat st {};
    if (fstatat(e.folder, e.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        (e.inode ? st.st_dev == e.device && st.st_ino == e.inode : st.st_uid == geteuid()))
      unlinkat(e.folder, e.name, 0);
  } else if (phase == Ending::inPlace) {
    // The same bytes at the same places as the interrupted copy: whatever it had done, the
    // file then holds the new contents.
    for (std::size_t done = 0; done < e.size;) {
      const ssize_t n = pwrite(e.fd, e.bytes + done, e.size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
    if (ftruncate(e.fd, static_cast<off_t>(e.size)) == 0) fsync(e.fd);
  }
}

// While one lives, a temporary name of the write is removed if a signal ends the program.
class TemporaryName {
 public:
  // The file open at fd has, or is about to get, the name `name` in folder; not armed
  // (errno set) when the file cannot be told. Without fd (-1): a random name, armed before
  // the file is made, which then is any regular file of the user's by that name.
  TemporaryName(Ending& ending, int folder, const std::string& name, int fd) : ending_(ending) {
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) != 0) return;
    ending_.folder = folder;
    std::snprintf(ending_.name, sizeof ending_.name, "%s", name.c_str());
    ending_.device = st.st_dev;
    ending_.inode = st.st_ino;
    ending_.phase.store(Ending::named);
    armed_ = true;
  }
  ~TemporaryName() { ending_.phase.store(Ending::idle); }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  bool armed() const { return armed_; }

 private:
  Ending& ending_;
  bool armed_ = false;
};

// ---- Writing -----------------------------------------------------------------------------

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

// A short hidden name, unlikely to be anyone's: "." and ten random letters and digits, ".tmp".
std::string temporaryName() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[10] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<unsigned> counter{0};
    unsigned long long mix = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ULL ^
                             static_cast<unsigned long long>(counter++) << 32 ^
                             static_cast<unsigned long long>(time(nullptr));
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  std::string name = ".";
  for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name + ".tmp";
}

// A new file in folder without a name (O_TMPFILE), or -1 with errno; EOPNOTSUPP (and the
// like) where the file system has none.
int openUnnamed(int folder, mode_t mode) {
  return openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool noUnnamedFiles(int why) { return why == EOPNOTSUPP || why == EISDIR || why == EINVAL; }

// Gives the unnamed file at fd the name `name` in folder, which must be free (EEXIST when
// taken: nothing is ever replaced, no link followed); errno-style error.
int nameUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int why = errno;
  if (why != ENOENT) return why;  // ENOENT: no /proc; a privileged process can do without
  return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

enum class Outcome { written, failed, notThisWay, changed };

// The new file's contents, with old's owner, group and mode first when there is one.
// notThisWay when the owner or the mode cannot be given.
Outcome fill(int fd, const std::string& bytes, const struct stat* old, int& why) {
  if (old) {
    // The owner first: changing it may clear the set-user and set-group bits of the mode.
    const bool sameOwner = old->st_uid == geteuid() && old->st_gid == getegid();
    if ((!sameOwner && fchown(fd, old->st_uid, old->st_gid) != 0) || fchmod(fd, old->st_mode & 07777) != 0) {
      why = errno;
      return Outcome::notThisWay;
    }
  }
  if (!writeAll(fd, bytes, 0, why)) return Outcome::failed;
  if (fsync(fd) != 0) {
    why = errno;
    return Outcome::failed;
  }
  return Outcome::written;
}

// A new file under a short random name in folder, for a file system without unnamed files:
// removed again when it goes (unless its name was cleared, as when it was renamed), or when
// a signal ends the program meanwhile. No fd (and the error in why) when it cannot be made.
struct NamedTemporary {
  NamedTemporary(Ending& ending, int folder, mode_t mode) : folder(folder) {
    for (int tries = 0; tries < 100; ++tries) {
      name = temporaryName();
      removed.emplace(ending, folder, name, -1);
      fd = Descriptor(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (fd) return;
      why = errno;
      removed.reset();
      if (why != EEXIST) break;
    }
    name.clear();
  }
  ~NamedTemporary() {
    fd.reset();
    if (!name.empty()) unlinkat(folder, name.c_str(), 0);
  }
  NamedTemporary(const NamedTemporary&) = delete;
  NamedTemporary& operator=(const NamedTemporary&) = delete;

  int folder;
  std::string name;
  Descriptor fd;
  int why = 0;
  std::optional<TemporaryName> removed;
};

// The contents into a new file in the place's folder, renamed over the place's name (or, for
// a new file, given that name). `old`, when given, is the file being replaced: the new file
// gets its owner, group and mode, and when it cannot (or the new file cannot be made there
// at all, for a folder the user may not write), nothing has been changed and the answer is
// notThisWay. changed: the name was taken meanwhile by something else.
Outcome replaceByRename(const Place& place, const std::string& bytes, const struct stat* old, Ending& ending,
                        int& why) {
  const int folder = place.folder.get();
  const mode_t mode = old ? 0600 : 0666;
  auto refused = [&](int error) {
    why = error;
    return old && (why == EACCES || why == EPERM || why == EROFS) ? Outcome::notThisWay : Outcome::failed;
  };
  Descriptor fd(openUnnamed(folder, mode));
  if (fd) {
    if (const Outcome filled = fill(fd.get(), bytes, old, why); filled != Outcome::written) return filled;
    if (!old) {
      const int named = nameUnnamed(fd.get(), folder, place.name);
      if (named == EEXIST) return Outcome::changed;
      if (named == 0 || !(named == EPERM || named == ENOENT || named == EOPNOTSUPP)) {
        why = named;
        return named == 0 ? Outcome::written : Outcome::failed;
      }
      // The unnamed file cannot be named here: by a temporary name below.
    } else {
      for (int tries = 0; tries < 100; ++tries) {
        const std::string temporary = temporaryName();
        const TemporaryName removed(ending, folder, temporary, fd.get());
        if (!removed.armed()) return refused(errno);
        const int named = nameUnnamed(fd.get(), folder, temporary);
        if (named == EEXIST) continue;
        if (named == EPERM || named == ENOENT || named == EOPNOTSUPP) break;  // by a temporary name below
        if (named != 0) return refused(named);
        if (renameat(folder, temporary.c_str(), folder, place.name.c_str()) == 0) return Outcome::written;
        why = errno;
        unlinkat(folder, temporary.c_str(), 0);
        return Outcome::failed;
      }
    }
    fd.reset();
  } else if (!noUnnamedFiles(errno)) {
    return refused(errno);
  }
  // A file system without unnamed files: a temporary name from the start.
  NamedTemporary temporary(ending, folder, mode);
  if (!temporary.fd) return refused(temporary.why);
  Outcome outcome = fill(temporary.fd.get(), bytes, old, why);
  if (outcome == Outcome::written) {
    if (const int closing = temporary.fd.closeChecked()) {
      why = closing;
      outcome = Outcome::failed;
    } else if (renameat(folder, temporary.name.c_str(), folder, place.name.c_str()) != 0) {
      why = errno;
      outcome = Outcome::failed;
    } else {
      temporary.name.clear();  // it is the file now
    }
  }
  return outcome;
}

// The contents copied over those of the regular file open for writing at fd, which keeps
// everything but its contents.
Outcome copyOver(Descriptor fd, const std::string& bytes, Ending& ending, int& why) {
  const off_t size = static_cast<off_t>(bytes.size());
  // The size limit and the space first: a limit or a full disk refuses the write here, with
  // the old contents as they were (the space is reserved without changing the file's size).
  if (struct rlimit limit {}; getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                              static_cast<rlim_t>(size) > limit.rlim_cur) {
    why = EFBIG;
    return Outcome::failed;
  }
  if (size > 0 && fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      !(errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {  // else nothing to reserve with here
    why = errno;
    return Outcome::failed;
  }
  ending.fd = fd.get();
  ending.bytes = bytes.data();
  ending.size = bytes.size();
  ending.phase.store(Ending::inPlace);
  bool ok = writeAll(fd.get(), bytes, 0, why);
  if (ok && (ftruncate(fd.get(), size) != 0 || fsync(fd.get()) != 0)) {
    why = errno;
    ok = false;
  }
  ending.phase.store(Ending::idle);
  if (const int closing = fd.closeChecked(); closing && ok) {
    why = closing;
    ok = false;
  }
  return ok ? Outcome::written : Outcome::failed;
}

// The contents written over the place's file itself. changed: the name no longer names
// that file (opened without waiting, in case a pipe took its place meanwhile).
Outcome writeInPlace(const Place& place, const std::string& bytes, Ending& ending, int& why) {
  Descriptor fd(
      openat(place.folder.get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) {
    why = errno;
    return why == ELOOP || why == ENXIO ? Outcome::changed : Outcome::failed;
  }
  if (!S_ISREG(st.st_mode) || st.st_dev != place.st.st_dev || st.st_ino != place.st.st_ino) return Outcome::changed;
  return copyOver(std::move(fd), bytes, ending, why);
}

// Something that is not a regular file, written as it is; a regular file reached through a
// link of /proc is written in place.
Outcome writeThrough(const Place& place, const std::string& bytes, Ending& ending, int& why) {
  const bool kernelLink = place.kind == Place::Kind::kernelLink;
  Descriptor fd(openat(place.folder.get(), place.name.c_str(),
                       O_WRONLY | O_NOCTTY | O_CLOEXEC | (kernelLink ? 0 : O_NOFOLLOW)));
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) {
    why = errno;
    return !kernelLink && why == ELOOP ? Outcome::changed : Outcome::failed;
  }
  if (S_ISREG(st.st_mode)) return kernelLink ? copyOver(std::move(fd), bytes, ending, why) : Outcome::changed;
  bool ok = writeAll(fd.get(), bytes, -1, why);
  if (const int closing = fd.closeChecked(); closing && ok) {
    why = closing;
    ok = false;
  }
  return ok ? Outcome::written : Outcome::failed;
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

bool mayWrite(const Place& place, Failure& failure) {
  const int folder = place.folder.get();
  const bool allowed = place.kind == Place::Kind::none
                           ? faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0
                           : faccessat(folder, place.name.c_str(), W_OK,
                                       AT_EACCESS | (place.kind == Place::Kind::kernelLink ? 0 : AT_SYMLINK_NOFOLLOW)) == 0;
  if (!allowed) failure = systemFailure(errno);
  return allowed;
}

}  // namespace

bool mayWriteFile(const std::string& path, std::string& error) {
  Place place;
  Failure failure = find(path, place);
  return failure ? failed(error, failure) : mayWrite(place, failure) || failed(error, failure);
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& error) {
  const FileSizeSignalIgnored limitFailsTheWrite;
  Ending ending;
  const OnEndingSignal finishedOrUndone(onEndingSignal, &ending);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Place place;
    Failure failure = find(path, place);
    if (failure) return failed(error, failure);
    int why = 0;
    Outcome outcome = Outcome::notThisWay;
    if (place.kind == Place::Kind::none) {
      outcome = replaceByRename(place, bytes, nullptr, ending, why);
    } else if (place.kind == Place::Kind::file) {
      if (!mayWrite(place, failure)) return failed(error, failure);
      // Renaming a new file into place keeps the old one whole until the new one is complete;
      // it can keep what the file is only for a file of one link whose owner the user can give.
      const struct stat& st = place.st;
      if (st.st_nlink == 1 && (st.st_uid == geteuid() || geteuid() == 0))
        outcome = replaceByRename(place, bytes, &st, ending, why);
      if (outcome == Outcome::notThisWay) outcome = writeInPlace(place, bytes, ending, why);
    } else {
      outcome = writeThrough(place, bytes, ending, why);
    }
    if (outcome == Outcome::written) return true;
    if (outcome != Outcome::changed) return failed(error, systemFailure(why));
  }
  return failed(error, {EAGAIN, "the file kept changing while it was being written"});
}

bool writeNewFile(const std::string& stem, const std::string& extension, const std::string& bytes,
                  std::string& name, std::string& error) {
  const FileSizeSignalIgnored limitFailsTheWrite;
  Ending ending;
  const OnEndingSignal undone(onEndingSignal, &ending);
  const Descriptor folder = openFolder(".");
  if (!folder) return failed(error, systemFailure(errno));
  auto nameAt = [&](int n) { return n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension; };
  int why = 0;
  // Made without a name and complete, then linked to the first free name: a link or a file
  // already there makes the link fail, and the next name is tried.
  if (Descriptor fd(openUnnamed(folder.get(), 0666)); fd) {
    if (fill(fd.get(), bytes, nullptr, why) != Outcome::written) return failed(error, systemFailure(why));
    for (int n = 1; n <= kMaxNames; ++n) {
      name = nameAt(n);
      const int named = nameUnnamed(fd.get(), folder.get(), name);
      if (named == 0) return true;
      if (named == EPERM || named == ENOENT || named == EOPNOTSUPP) break;  // made by name below
      if (named != EEXIST) return failed(error, systemFailure(named));
      if (n == kMaxNames) return failed(error, systemFailure(EEXIST));
    }
  } else if (!noUnnamedFiles(errno)) {
    return failed(error, systemFailure(errno));
  }
  // Else under a temporary name, then given the first free name without replacing anything
  // there (renamed so, or linked where renaming cannot refuse to replace).
  NamedTemporary temporary(ending, folder.get(), 0666);
  if (!temporary.fd) return failed(error, systemFailure(temporary.why));
  if (fill(temporary.fd.get(), bytes, nullptr, why) != Outcome::written ||
      (why = temporary.fd.closeChecked()) != 0)
    return failed(error, systemFailure(why));
  for (int n = 1; n <= kMaxNames; ++n) {
    name = nameAt(n);
    int named = renameat2(folder.get(), temporary.name.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) == 0
                    ? 0
                    : errno;
    if (named == 0) {
      temporary.name.clear();
      return true;
    }
    if (named == EINVAL || named == ENOSYS)
      named = linkat(folder.get(), temporary.name.c_str(), folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
    if (named == 0) return true;  // the temporary name goes with `temporary`
    if (named != EEXIST) return failed(error, systemFailure(named));
  }
  return failed(error, systemFailure(EEXIST));
}

}  // namespace canvas_detail
