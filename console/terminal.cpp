#include "console/terminal.h"

#include <errno.h>  // program_invocation_short_name
#include <histedit.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "console/history.h"
#include "console/output_watch.h"

namespace terminal {

namespace {

OutputWatch* watch = nullptr;

// Standard input through the line editor: a line at a time, each with the prompt the
// person sees and the history of its question.
class EditorInput : public std::streambuf {
 public:
  // The editor reads the characters the terminal sends in the user's own character set, as
  // its locale names it; the rest of the program keeps the C locale (the window's title,
  // the numbers' text).
  EditorInput(const char* program, OutputWatch& out)
      : out_(out),
        userCharacters_(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))),
        history_(historyFile(program)) {
    const InUserLocale inUserLocale(userCharacters_);
    editor_ = el_init(program, stdin, stdout, stderr);
    if (!editor_) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &EditorInput::promptOf);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 1);  // the terminal is restored when a signal ends the program
    // The keys as terminals send them, whatever the terminal's description says.
    const char* const bindings[][2] = {
        {"\\e[A", "ed-prev-history"},      {"\\eOA", "ed-prev-history"},
        {"\\e[B", "ed-next-history"},      {"\\eOB", "ed-next-history"},
        {"\\e[C", "ed-next-char"},         {"\\eOC", "ed-next-char"},
        {"\\e[D", "ed-prev-char"},         {"\\eOD", "ed-prev-char"},
        {"\\e[H", "ed-move-to-beg"},       {"\\eOH", "ed-move-to-beg"},
        {"\\e[1~", "ed-move-to-beg"},      {"\\e[7~", "ed-move-to-beg"},
        {"\\e[F", "ed-move-to-end"},       {"\\eOF", "ed-move-to-end"},
        {"\\e[4~", "ed-move-to-end"},      {"\\e[8~", "ed-move-to-end"},
        {"\\e[3~", "ed-delete-next-char"}, {"^A", "ed-move-to-beg"},
        {"^E", "ed-move-to-end"},          {"^K", "ed-kill-line"},
        {"^U", "vi-kill-line-prev"},       {"^?", "em-delete-prev-char"},
        {"^H", "em-delete-prev-char"},
    };
    for (const auto& [key, command] : bindings) el_set(editor_, EL_BIND, key, command, nullptr);
    el_set(editor_, EL_ADDFN, "end-or-delete",
           "end of input on an empty line, else delete the next character", &EditorInput::endOrDelete);
    el_set(editor_, EL_BIND, "^D", "end-or-delete", nullptr);
    el_source(editor_, nullptr);  // the user's own ~/.editrc, if there is one
  }
  ~EditorInput() override {
    if (editor_) el_end(editor_);
    if (recall_) history_end(recall_);
    if (userCharacters_) freelocale(userCharacters_);
  }
  EditorInput(const EditorInput&) = delete;
  EditorInput& operator=(const EditorInput&) = delete;

  bool ready() const { return editor_ != nullptr; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::cout.flush();
    const std::string asked = out_.question();
    if (!asked.empty()) question_ = asked;
    prompt_ = out_.partialLine();
    // The question's history, in place of the last one (which the editor no longer uses).
    History* const recall = recallFor(question_);
    el_set(editor_, EL_HIST, history, recall);
    if (recall_) history_end(recall_);
    recall_ = recall;
    // The prompt is on the screen already; the editor writes it again over itself, from
    // the start of the row it began on.
    if (!prompt_.empty()) {
      std::fputc('\r', stdout);
      winsize size{};
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && prompt_.size() > size.ws_col)
        std::fprintf(stdout, "\x1b[%zuA", (prompt_.size() - 1) / size.ws_col);
    }
    std::fflush(stdout);
    int count = 0;
    const char* got = nullptr;
    {
      const InUserLocale inUserLocale(userCharacters_);
      got = el_gets(editor_, &count);
    }
    line_ = got && count > 0 ? std::string(got, static_cast<std::size_t>(count)) : std::string();
    if (line_.empty()) return traits_type::eof();
    if (line_.back() == '\n') {
      out_.lineTyped();
      remember(line_.substr(0, line_.size() - 1));
    }
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Ctrl-D: on an empty line the end of input, with nothing written (as a terminal's own
  // reading ends); else the character under the cursor goes.
  static unsigned char endOrDelete(EditLine* editor, int) {
    const LineInfo* line = el_line(editor);
    if (line->buffer == line->lastchar) return CC_EOF;
    if (line->cursor == line->lastchar) return CC_ERROR;
    el_cursor(editor, 1);
    el_deletestr(editor, 1);
    return CC_REFRESH;
  }

  static char* promptOf(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<EditorInput*>(self)->prompt_.data();
  }

  // The question's earlier answers, as the editor's history: Up recalls the newest first.
  History* recallFor(const std::string& question) const {
    History* h = history_init();
    HistEvent event;
    history(h, &event, H_SETSIZE, static_cast<int>(AnswerHistory::kPerQuestion));
    for (const std::string& a : history_.answers(question)) history(h, &event, H_ENTER, a.c_str());
    return h;
  }

  // A failure to keep the history is told once, and the session goes on without it.
  void remember(const std::string& answer) {
    std::string why;
    if (history_.add(question_, answer, why) || toldFailure_) return;
    toldFailure_ = true;
    std::cout.flush();
    std::fprintf(stderr, "%s: the answers typed will not be remembered: %s\n", program_invocation_short_name,
                 why.c_str());
    std::fflush(stderr);
  }

  // The user's locale for this thread while it lives (when there is one).
  class InUserLocale {
   public:
    explicit InUserLocale(locale_t l) : old_(l ? uselocale(l) : static_cast<locale_t>(nullptr)) {}
    ~InUserLocale() {
      if (old_) uselocale(old_);
    }
    InUserLocale(const InUserLocale&) = delete;
    InUserLocale& operator=(const InUserLocale&) = delete;

   private:
    locale_t old_;
  };

  OutputWatch& out_;
  locale_t userCharacters_ = static_cast<locale_t>(nullptr);
  AnswerHistory history_;
  EditLine* editor_ = nullptr;
  History* recall_ = nullptr;
  std::string question_, prompt_, line_;
  bool toldFailure_ = false;
};

bool edits = false;

void endLineAtExit() {
  if (!watch->atLineStart()) std::cout << '\n';
  std::cout.flush();
}

bool plainTerminal() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void start(const char* program) {
  if (watch) return;
  // Never destroyed: standard output is written until the very end of the program.
  watch = new OutputWatch(std::cout.rdbuf());
  std::cout.rdbuf(watch);
  const bool outTerminal = isatty(STDOUT_FILENO) == 1;
  if (outTerminal) std::atexit(endLineAtExit);
  if (!outTerminal || isatty(STDIN_FILENO) != 1 || !plainTerminal()) return;
  auto* input = new EditorInput(program, *watch);
  if (!input->ready()) {
    delete input;
    return;
  }
  std::cin.rdbuf(input);
  edits = true;
}

bool editing() { return edits; }

}  // namespace terminal
