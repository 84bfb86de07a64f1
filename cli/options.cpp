#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#ifndef TOOLKIT_VERSION
#error "TOOLKIT_VERSION must name the project's version"
#endif

namespace cli {

namespace {

// The options every program has, after its own.
constexpr Option kBuiltIn[] = {
    {"help", nullptr, "show this help and end", 'h'},
    {"version", nullptr, "show the version and end"},
};

std::string optionLabel(const Option& o) {
  std::string label = o.letter ? std::string("-") + o.letter + ", --" + o.name : std::string("--") + o.name;
  if (o.valueName) label += std::string(" ") + o.valueName;
  return label;
}

void writeHelp(const Program& p, std::ostream& out) {
  std::vector<Option> all(p.options.begin(), p.options.end());
  all.insert(all.end(), std::begin(kBuiltIn), std::end(kBuiltIn));
  std::size_t width = 0;
  for (const Option& o : all) width = std::max(width, optionLabel(o).size());
  const std::string indent(2 + width + 2, ' ');

  out << "Usage: " << p.name;
  for (const Option& o : p.options) out << " [" << optionLabel(o) << "]";
  out << " [--help] [--version]\n" << p.summary << "\n\nOptions:\n";
  for (const Option& o : all) {
    std::string label = optionLabel(o);
    out << "  " << label << std::string(width - label.size() + 2, ' ');
    // Further lines of an option's help line up under its first.
    for (const char* h = o.help; *h; ++h) {
      out << *h;
      if (*h == '\n') out << indent;
    }
    out << '\n';
  }
  if (p.details && *p.details) out << '\n' << p.details;
  if (p.more) out << '\n' << p.more();
}

}  // namespace

const char* version() { return TOOLKIT_VERSION; }

std::string wrapped(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t lineStart = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(' ', from);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(from, end - from);
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    from = end + 1;
  }
  return out;
}

int usageError(const Program& program, const std::string& problem, std::ostream& err) {
  err << program.name << ": " << problem << " (try '" << program.name << " --help')\n";
  return 2;
}

std::vector<std::string> values(const Given& given, const char* name) {
  std::vector<std::string> out;
  const auto it = given.find(name);
  if (it == given.end()) return out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = it->second.find('\n', from);
    out.push_back(it->second.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return out;
    from = end + 1;
  }
}

std::optional<int> parse(const Program& program, int argc, char** argv, Given& given, std::ostream& out,
                         std::ostream& err) {
  // getopt_long's table: the program's options, then the built-in ones; a match returns
  // its place in `all` plus one (getopt keeps 0 for "no option" in optopt).
  std::vector<Option> all(program.options.begin(), program.options.end());
  all.insert(all.end(), std::begin(kBuiltIn), std::end(kBuiltIn));
  const int helpCode = static_cast<int>(program.options.size()) + 1, versionCode = helpCode + 1;
  std::vector<option> table;
  for (std::size_t k = 0; k < all.size(); ++k)
    table.push_back(
        {all[k].name, all[k].valueName ? required_argument : no_argument, nullptr, static_cast<int>(k + 1)});
  table.push_back({nullptr, 0, nullptr, 0});
  // ':' first makes a missing value come back as ':', '+' stops at the first argument that
  // is not an option; then the short forms, each returning its option's code.
  std::string shortForms = "+:";
  for (std::size_t k = 0; k < all.size(); ++k)
    if (all[k].letter) {
      shortForms += all[k].letter;
      if (all[k].valueName) shortForms += ':';
    }
  auto codeOf = [&](int c) {
    for (std::size_t k = 0; k < all.size(); ++k)
      if (all[k].letter && all[k].letter == c) return static_cast<int>(k + 1);
    return c;
  };
  auto named = [&](int code) { return std::string("--") + all[static_cast<std::size_t>(code - 1)].name; };
  auto known = [&](int code) { return code >= 1 && code <= static_cast<int>(all.size()); };

  // Messages are ours, in one line each.
  opterr = 0;
  optind = 0;  // 0, not 1: getopt starts afresh, so the parser can be used more than once
  for (;;) {
    const int c = codeOf(getopt_long(argc, argv, shortForms.c_str(), table.data(), nullptr));
    if (c == -1) break;
    if (c == ':') return usageError(program, "option '" + named(codeOf(optopt)) + "' needs a value", err);
    if (c == '?') {
      if (optopt == 0) {  // an unknown long option, just passed: named without any "=VALUE"
        const std::string text = argv[optind - 1];
        return usageError(program, "unknown option '" + text.substr(0, text.find('=')) + "'", err);
      }
      if (known(optopt)) return usageError(program, "option '" + named(optopt) + "' takes no value", err);
      return usageError(program, std::string("unknown option '-") + static_cast<char>(optopt) + "'", err);
    }
    if (c == helpCode) {
      writeHelp(program, out);
      return 0;
    }
    if (c == versionCode) {
      out << program.name << ' ' << version() << '\n';
      return 0;
    }
    const Option& o = all[static_cast<std::size_t>(c - 1)];
    std::string value = optarg ? optarg : "";
    // The further values of an option are the arguments after its first, whatever they
    // look like ("-1" is a value here, not an option).
    for (int more = 1; more < o.values; ++more) {
      if (optind >= argc)
        return usageError(program, "option '--" + std::string(o.name) + "' needs " + std::to_string(o.values) +
                                       " values",
                          err);
      value.append(" ").append(argv[optind++]);
    }
    if (o.times > 1 && given.count(o.name)) {
      std::string& all = given[o.name];
      if (static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1 >= o.times)
        return usageError(program,
                          "option '--" + std::string(o.name) + "' may be given at most " + std::to_string(o.times) +
                              " times",
                          err);
      all.append("\n").append(value);
    } else {
      given[o.name] = value;
    }
  }
  if (optind < argc)
    return usageError(program, std::string("unexpected argument '") + argv[optind] + "'", err);
  return std::nullopt;
}

}  // namespace cli
