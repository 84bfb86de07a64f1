// Writing a file as a careful tool does: the contents replaced whole whatever the old
// file's size, the mode and owner kept, any name the file system takes, links followed only
// where the kernel would follow them, and the S key's new files made exclusively.
#include "canvas/file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using canvas_detail::mayWriteFile;
using canvas_detail::writeFile;
using canvas_detail::writeNewFile;
using test_files::namesIn;
using test_files::readFile;

void putFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

uid_t uidOf(const char* user) {
  const passwd* p = getpwnam(user);
  return p ? p->pw_uid : static_cast<uid_t>(-1);
}

// The new contents: bytes of every value, so that a byte written twice or left out shows.
std::string newContents(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) % 256);
  return s;
}

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override { umask_ = umask(022); }
  void TearDown() override { umask(umask_); }

  test_files::TemporaryFolder folder{"file-write"};
  const std::string& dir = folder.path();
  mode_t umask_ = 022;
};

// The old file larger, smaller or as large as the new contents, replaced by a new file
// (one link) or written in place (two links): the file then holds the new contents and
// nothing else, no old tail; written in place it is the same file, seen through both links.
TEST_F(FileWrite, ReplacesTheContentsWholeWhateverTheOldSize) {
  const std::string bytes = newContents(1000);
  for (const std::size_t oldSize : {100000u, 1001u, 1000u, 999u, 3u, 0u}) {
    for (const bool inPlace : {false, true}) {
      const std::string path = dir + "plot.png", other = dir + "other-link";
      putFile(path, std::string(oldSize, 'o'));
      if (inPlace) {
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
      }
      const ino_t before = statOf(path).st_ino;
      std::string error;
      const std::string what = std::to_string(oldSize) + (inPlace ? " bytes, in place" : " bytes, replaced");
      ASSERT_TRUE(writeFile(path, bytes, error)) << what << ": " << error;
      EXPECT_EQ(readFile(path), bytes) << what;
      if (inPlace) {
        EXPECT_EQ(statOf(path).st_ino, before) << what;
        EXPECT_EQ(readFile(other), bytes) << what;
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"plot.png", "other-link"})) << what;
      } else {
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"plot.png"})) << what;
      }
      unlink(path.c_str());
      unlink(other.c_str());
    }
  }
}

// A replaced file keeps its mode exactly, whatever the umask, set-user and set-group bits
// too; a new file gets 0666 less the umask. As root, another user's file keeps its owner.
TEST_F(FileWrite, KeepsTheModeAndOwnerOfAReplacedFile) {
  umask(077);
  for (const mode_t mode : {0600, 0640, 0604, 0666, 0755, 02755, 04750}) {
    const std::string path = dir + "kept.svg";
    putFile(path, "old contents, longer than the new ones");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const ino_t before = statOf(path).st_ino;
    std::string error;
    ASSERT_TRUE(writeFile(path, "new", error)) << std::oct << mode << ": " << error;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(statOf(path).st_mode & 07777, mode) << std::oct << mode;
    EXPECT_NE(statOf(path).st_ino, before) << "a file of one link is replaced by a new one";
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"kept.svg"}));
    unlink(path.c_str());
  }
  for (const mode_t mask : {022, 077, 002, 0}) {
    umask(mask);
    const std::string path = dir + "new-" + std::to_string(mask) + ".png";
    std::string error;
    ASSERT_TRUE(writeFile(path, "new", error)) << error;
    EXPECT_EQ(statOf(path).st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
  if (geteuid() != 0) return;
  const uid_t nobody = uidOf("nobody");
  ASSERT_NE(nobody, static_cast<uid_t>(-1));
  for (const bool inPlace : {false, true}) {
    const std::string path = dir + "theirs.pdf";
    putFile(path, "theirs, and longer than the new contents");
    ASSERT_EQ(chown(path.c_str(), nobody, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    if (inPlace) {
      ASSERT_EQ(link(path.c_str(), (dir + "second").c_str()), 0);
    }
    std::string error;
    ASSERT_TRUE(writeFile(path, "new", error)) << error;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(statOf(path).st_uid, nobody);
    EXPECT_EQ(statOf(path).st_gid, 0u);
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
    unlink(path.c_str());
    unlink((dir + "second").c_str());
  }
}

// The longest name the file system takes is written, new, replaced and in place, with
// nothing else left in the folder; one byte more is refused as the system refuses it.
TEST_F(FileWrite, AnyNameTheFileSystemTakes) {
  const std::string longest = std::string(NAME_MAX - 4, 'n') + ".png";
  ASSERT_EQ(longest.size(), 255u);
  const std::string path = dir + longest;
  std::string error;
  ASSERT_TRUE(writeFile(path, "first", error)) << "new: " << error;
  ASSERT_TRUE(writeFile(path, "second", error)) << "replaced: " << error;
  EXPECT_EQ(readFile(path), "second");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{longest});
  ASSERT_EQ(link(path.c_str(), (dir + "x").c_str()), 0);
  ASSERT_TRUE(writeFile(path, "third", error)) << "in place: " << error;
  EXPECT_EQ(readFile(dir + "x"), "third");
  ASSERT_EQ(unlink((dir + "x").c_str()), 0);

  const std::string tooLong = dir + "n" + longest;
  EXPECT_FALSE(mayWriteFile(tooLong, error));
  EXPECT_EQ(error, "File name too long");
  EXPECT_FALSE(writeFile(tooLong, "x", error));
  EXPECT_EQ(error, "File name too long");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{longest});

  // The S key's names too.
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::string name;
  const std::string stem(NAME_MAX - 4, 's');
  const bool wrote = writeNewFile(stem, ".png", "shot", name, error);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_TRUE(wrote) << error;
  EXPECT_EQ(name, stem + ".png");
  EXPECT_EQ(readFile(dir + name), "shot");
}

// What cannot be written is refused with the system's reason, by the check before the
// questions and by the write alike, and nothing is made.
TEST_F(FileWrite, RefusesWhatCannotBeWritten) {
  ASSERT_EQ(mkdir((dir + "folder").c_str(), 0755), 0);
  putFile(dir + "plain", "a file");
  ASSERT_EQ(symlink("loop-b", (dir + "loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", (dir + "loop-b").c_str()), 0);
  ASSERT_EQ(symlink("folder", (dir + "to-folder").c_str()), 0);
  ASSERT_EQ(symlink("folder/", (dir + "to-folder-slash").c_str()), 0);
  ASSERT_EQ(symlink("missing/x.png", (dir + "to-missing").c_str()), 0);
  ASSERT_EQ(symlink("plain/x.png", (dir + "through-file").c_str()), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir + "loop-a", "Too many levels of symbolic links"},
      {dir + "folder", "Is a directory"},
      {dir + "to-folder", "Is a directory"},
      {dir + "to-folder-slash", "Is a directory"},
      {dir + "plot.png/", "Is a directory"},
      {dir + "to-missing", "No such file or directory"},
      {dir + "through-file", "Not a directory"},
      {dir + "plain/x.png", "Not a directory"},
      {"", "No such file or directory"},
  };
  const std::set<std::string> before = namesIn(dir);
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mayWriteFile(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    error.clear();
    EXPECT_FALSE(writeFile(c.path, "x", error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(namesIn(dir), before) << c.path;
    EXPECT_EQ(namesIn(dir + "folder"), std::set<std::string>{}) << c.path;
    EXPECT_EQ(readFile(dir + "plain"), "a file") << c.path;
  }
}

// Links are followed, relative ones from their own folder, to a file that is made if it is
// not there; "..", "." and doubled slashes mean what they mean to the kernel. The links
// stay as they were.
TEST_F(FileWrite, FollowsLinksAsTheKernelDoes) {
  ASSERT_EQ(mkdir((dir + "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "a/b").c_str(), 0755), 0);
  putFile(dir + "a/target.png", "old");
  ASSERT_EQ(symlink("../target.png", (dir + "a/b/up.png").c_str()), 0);
  ASSERT_EQ(symlink((dir + "a/b/up.png").c_str(), (dir + "absolute.png").c_str()), 0);
  ASSERT_EQ(symlink("a/b", (dir + "to-b").c_str()), 0);
  ASSERT_EQ(symlink("made.png", (dir + "a/dangling.png").c_str()), 0);
  struct Case {
    std::string path, reached;
  } cases[] = {
      {dir + "a/b/up.png", dir + "a/target.png"},
      {dir + "absolute.png", dir + "a/target.png"},
      {dir + "to-b/../target.png", dir + "a/target.png"},  // ".." of the folder the link leads to
      {dir + "to-b/./up.png", dir + "a/target.png"},
      {dir + "a//b/.//up.png", dir + "a/target.png"},
      {dir + "a/dangling.png", dir + "a/made.png"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(mayWriteFile(c.path, error)) << c.path << ": " << error;
    ASSERT_TRUE(writeFile(c.path, c.path, error)) << c.path << ": " << error;
    EXPECT_EQ(readFile(c.reached), c.path);
  }
  char text[PATH_MAX] = {};
  ASSERT_GT(readlink((dir + "a/b/up.png").c_str(), text, sizeof text - 1), 0);
  EXPECT_STREQ(text, "../target.png") << "the link stays";
  EXPECT_EQ(namesIn(dir + "a"), (std::set<std::string>{"b", "target.png", "dangling.png", "made.png"}));
  EXPECT_EQ(namesIn(dir + "a/b"), std::set<std::string>{"up.png"});
}

// A link of /proc, as /dev/stdout leads to, is followed as the kernel follows it: to a
// file (written in place, the same file), or to a pipe (written as it is).
TEST_F(FileWrite, WritesThroughTheLinksOfProc) {
  putFile(dir + "out.png", std::string(5000, 'o'));
  const int fd = open((dir + "out.png").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const ino_t before = statOf(dir + "out.png").st_ino;
  std::string error;
  ASSERT_TRUE(writeFile("/proc/self/fd/" + std::to_string(fd), "picture", error)) << error;
  close(fd);
  EXPECT_EQ(readFile(dir + "out.png"), "picture");
  EXPECT_EQ(statOf(dir + "out.png").st_ino, before);
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"out.png"});

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_TRUE(writeFile("/proc/self/fd/" + std::to_string(pipeEnds[1]), "through a pipe", error)) << error;
  close(pipeEnds[1]);
  char got[64] = {};
  EXPECT_EQ(read(pipeEnds[0], got, sizeof got), 14);
  EXPECT_STREQ(got, "through a pipe");
  close(pipeEnds[0]);
}

// In a sticky folder that everyone may write, a link is followed only when it belongs to
// the user or to the folder's owner (the kernel's protected-symlinks rule): otherwise the
// write is refused, naming the link, and what it points to stays as it was. Anywhere else
// links are followed whoever owns them. The links are given their owners with lchown,
// which needs root.
TEST_F(FileWrite, LinksOfOthersInSharedFoldersAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the planted links other owners";
  const uid_t me = geteuid(), nobody = uidOf("nobody"), daemon = uidOf("daemon");
  ASSERT_NE(nobody, static_cast<uid_t>(-1));
  ASSERT_NE(daemon, static_cast<uid_t>(-1));
  // The target: a file of root's in a folder only root may enter.
  ASSERT_EQ(mkdir((dir + "private").c_str(), 0700), 0);
  const std::string target = dir + "private/target.png";
  struct Folder {
    const char* name;
    mode_t mode;
    uid_t owner;
  } folders[] = {
      {"tmp", 01777, me},        // a shared temporary folder, root's
      {"theirs", 01777, nobody},  // a shared one of another user's
      {"open", 0777, me},         // everyone may write, not sticky
      {"sticky", 01775, nobody},  // sticky, not everyone may write
  };
  for (const Folder& f : folders) {
    const std::string path = dir + f.name;
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chown(path.c_str(), f.owner, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), f.mode), 0);
  }
  struct Case {
    const char* folder;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"tmp", nobody, false}, {"tmp", me, true},     {"theirs", nobody, true}, {"theirs", daemon, false},
      {"theirs", me, true},   {"open", nobody, true}, {"sticky", daemon, true},
  };
  for (const Case& c : cases) {
    const std::string link = dir + c.folder + "/plot.png";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    putFile(target, "secret");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string what = std::string(c.folder) + ", a link of uid " + std::to_string(c.linkOwner);
    std::string checked, written;
    const bool mayWrite = mayWriteFile(link, checked);
    const bool wrote = writeFile(link, "picture", written);
    if (c.followed) {
      EXPECT_TRUE(mayWrite) << what << ": " << checked;
      EXPECT_TRUE(wrote) << what << ": " << written;
      EXPECT_EQ(readFile(target), "picture") << what;
    } else {
      const std::string refusal = "the symbolic link " + link +
                                  " is not followed: in a sticky folder that everyone may write, only a link of the "
                                  "folder's owner or of your own is";
      EXPECT_FALSE(mayWrite) << what;
      EXPECT_EQ(checked, refusal) << what;
      EXPECT_FALSE(wrote) << what;
      EXPECT_EQ(written, refusal) << what;
      EXPECT_EQ(readFile(target), "secret") << what;
    }
    EXPECT_EQ(statOf(link).st_uid, c.linkOwner) << what << ": the link stays";
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode)) << what;
    EXPECT_EQ(namesIn(dir + c.folder), std::set<std::string>{"plot.png"}) << what;
    EXPECT_EQ(namesIn(dir + "private"), std::set<std::string>{"target.png"}) << what;
    ASSERT_EQ(unlink(link.c_str()), 0);
  }

  // Wherever the link stands in the path: a folder reached through another's link, and a
  // link of the user's own that leads to another's.
  ASSERT_EQ(symlink((dir + "private").c_str(), (dir + "tmp/folder").c_str()), 0);
  ASSERT_EQ(lchown((dir + "tmp/folder").c_str(), nobody, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(symlink(target.c_str(), (dir + "tmp/planted.png").c_str()), 0);
  ASSERT_EQ(lchown((dir + "tmp/planted.png").c_str(), nobody, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(symlink((dir + "tmp/planted.png").c_str(), (dir + "mine.png").c_str()), 0);
  putFile(target, "secret");
  for (const auto& [path, link] : {std::pair{dir + "tmp/folder/target.png", dir + "tmp/folder"},
                                   std::pair{dir + "mine.png", dir + "tmp/planted.png"}}) {
    std::string error;
    EXPECT_FALSE(mayWriteFile(path, error)) << path;
    EXPECT_EQ(error.rfind("the symbolic link " + link + " is not followed", 0), 0u) << error;
    EXPECT_FALSE(writeFile(path, "picture", error)) << path;
    EXPECT_EQ(error.rfind("the symbolic link " + link + " is not followed", 0), 0u) << error;
    EXPECT_EQ(readFile(target), "secret") << path;
  }
}

// The S key's new file: the first name that nothing has, not a file, not a link (dangling
// or not), and nothing is written through a link; the file appears complete.
TEST_F(FileWrite, ANewFileTakesTheFirstFreeNameNeverALink) {
  ASSERT_EQ(mkdir((dir + "elsewhere").c_str(), 0755), 0);
  putFile(dir + "elsewhere/victim", "victim");
  ASSERT_EQ(symlink((dir + "elsewhere/made.png").c_str(), (dir + "shot.png").c_str()), 0);
  ASSERT_EQ(symlink((dir + "elsewhere/victim").c_str(), (dir + "shot-2.png").c_str()), 0);
  putFile(dir + "shot-3.png", "an older picture");
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  umask(027);
  std::string name, error;
  const bool wrote = writeNewFile("shot", ".png", "picture", name, error);
  std::string fresh;
  const bool wroteFresh = writeNewFile("fresh", ".svg", "vector", fresh, error);
  ASSERT_EQ(chdir(here), 0);
  ASSERT_TRUE(wrote) << error;
  EXPECT_EQ(name, "shot-4.png");
  EXPECT_EQ(readFile(dir + "shot-4.png"), "picture");
  EXPECT_EQ(statOf(dir + "shot-4.png").st_mode & 07777, 0640u);
  EXPECT_EQ(readFile(dir + "elsewhere/victim"), "victim");
  EXPECT_EQ(readFile(dir + "shot-3.png"), "an older picture");
  EXPECT_EQ(namesIn(dir + "elsewhere"), std::set<std::string>{"victim"}) << "nothing made through the link";
  EXPECT_TRUE(S_ISLNK(statOf(dir + "shot.png").st_mode));
  EXPECT_TRUE(S_ISLNK(statOf(dir + "shot-2.png").st_mode));
  ASSERT_TRUE(wroteFresh) << error;
  EXPECT_EQ(fresh, "fresh.svg");
  EXPECT_EQ(readFile(dir + "fresh.svg"), "vector");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"elsewhere", "shot.png", "shot-2.png", "shot-3.png", "shot-4.png",
                                                 "fresh.svg"}));
}

}  // namespace
