// The answers typed at each question of a terminal session, kept across runs in one file
// per program. Each question (the prompt as the person sees it) has its own list, oldest
// first, of at most kPerQuestion answers.
//
// The file is text, one answer a line: the question, a tab, the answer. It is written
// whole after each new answer, as a new file beside the old one that then takes its
// place, so that a run that ends at any moment leaves the old history or the new one,
// never half of one; an answer another run added meanwhile is kept. A missing, unreadable
// or damaged file is an empty (or partial) history, never an error.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class AnswerHistory {
 public:
  static constexpr std::size_t kPerQuestion = 1000;

  // The history of the file at path ("" for one that is never written).
  explicit AnswerHistory(std::string path);

  // The answers given at the question, oldest first.
  const std::vector<std::string>& answers(const std::string& question) const;

  // Adds the answer (a blank one, or one equal to the question's newest, is not added) and
  // writes the file. False, with why set to one line for a person, when the file could not
  // be written; the answer is kept for this run all the same.
  bool add(const std::string& question, const std::string& answer, std::string& why);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::vector<std::string>> answers_;
};

// Where a program keeps its history: PROGRAM/history in $XDG_STATE_HOME, or in
// ~/.local/state when that is unset, empty or not an absolute path; "" when neither
// is known (no HOME).
std::string historyFile(const std::string& program);
