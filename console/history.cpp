#include "console/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

using Lists = std::map<std::string, std::vector<std::string>>;

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\f\v") == std::string::npos; }

// Appends the answer to the list unless it is blank or repeats the newest; keeps the
// newest kPerQuestion.
void append(std::vector<std::string>& list, const std::string& answer) {
  if (blank(answer) || (!list.empty() && list.back() == answer)) return;
  list.push_back(answer);
  if (list.size() > AnswerHistory::kPerQuestion)
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(AnswerHistory::kPerQuestion));
}

// The file's lists; lines without a tab are passed over.
Lists readFile(const std::string& path) {
  Lists lists;
  if (path.empty()) return lists;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    append(lists[line.substr(0, tab)], line.substr(tab + 1));
  }
  return lists;
}

std::string reason(int error) { return std::strerror(error); }

// Makes the folder and those above it, each private to the user when it is new.
bool makeFolders(const std::string& folder, std::string& why) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot make " + part + ": " + reason(errno);
      return false;
    }
  }
  return true;
}

// Writes the lists as a new file beside path, then puts it in path's place.
bool writeFile(const std::string& path, const Lists& lists, std::string& why) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), why)) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());  // 0600: the answers are the user's own
  if (fd < 0) {
    why = "cannot write " + path + ": " + reason(errno);
    return false;
  }
  std::string text;
  for (const auto& [question, answers] : lists)
    for (const std::string& a : answers) text.append(question).append(1, '\t').append(a).append(1, '\n');
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  int error = ok ? 0 : errno;
  if (ok && fsync(fd) != 0) ok = false, error = errno;
  if (close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    unlink(temp.c_str());
    why = "cannot write " + path + ": " + reason(error ? error : EIO);
  }
  return ok;
}

}  // namespace

AnswerHistory::AnswerHistory(std::string path) : path_(std::move(path)), answers_(readFile(path_)) {}

const std::vector<std::string>& AnswerHistory::answers(const std::string& question) const {
  static const std::vector<std::string> none;
  const auto it = answers_.find(question);
  return it == answers_.end() ? none : it->second;
}

bool AnswerHistory::add(const std::string& question, const std::string& answer, std::string& why) {
  if (blank(answer) || answer.find('\n') != std::string::npos) return true;
  append(answers_[question], answer);
  if (path_.empty()) return true;
  // What other runs wrote since this one began stays: the file as it is now, and this answer.
  Lists lists = readFile(path_);
  append(lists[question], answer);
  return writeFile(path_, lists, why);
}

std::string historyFile(const std::string& program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  if (state && state[0] == '/') {
    folder = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    folder = std::string(home) + "/.local/state";
  }
  return folder + "/" + program + "/history";
}
