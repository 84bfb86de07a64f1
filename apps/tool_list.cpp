// The list of tools as the README and calcpad's manual page carry it, made from the table of
// tools, and the check that they carry it (cli/documents.h): in the README a list of the
// tools, in the manual page the tools with what each does, and their names under --tool.
#include <string>

#include "calculator/tool_table.h"
#include "cli/documents.h"
#include "cli/options.h"

namespace {

// "  - `NAME` does ...;" a line each, kept to the README's width.
std::string markdown() {
  std::string r;
  const auto tools = calculatorTools();
  for (std::size_t k = 0; k < tools.size(); ++k) {
    std::string item = "`";
    item.append(tools[k].name).append("` ").append(tools[k].does).append(k + 1 == tools.size() ? "." : ";");
    const std::string lines = cli::wrapped(item, 88);
    r += "  - ";
    for (char c : lines) r += c == '\n' ? std::string("\n    ") : std::string(1, c);
    r += "\n";
  }
  return r;
}

// A tagged paragraph per tool.
std::string roffTools() {
  std::string r;
  for (const Tool& t : calculatorTools())
    r.append(".TP\n.B ").append(t.name).append("\n").append(cli::roffEscaped(t.does)).append(".\n");
  return r;
}

// The names in bold: "a, b or c;".
std::string roffNames() {
  std::string r;
  const auto tools = calculatorTools();
  for (std::size_t k = 0; k < tools.size(); ++k) {
    const std::string name(tools[k].name);
    if (k + 1 == tools.size())
      r += ".BR " + name + " ;\n";
    else if (k + 2 == tools.size())
      r += ".B " + name + "\nor\n";
    else
      r += ".BR " + name + " ,\n";
  }
  return r;
}

const cli::Document kDocuments[] = {
    {"README.md", "<!-- The tools, made from calculator/tool_table.cpp by make update-words: -->",
     "<!-- End of the tools. -->", markdown},
    {"packaging/calcpad.1.in", ".\\\" The tools, made from calculator/tool_table.cpp by make update-words:",
     ".\\\" End of the tools.", roffTools},
    {"packaging/calcpad.1.in",
     ".\\\" The tools' names, made from calculator/tool_table.cpp by make update-words:",
     ".\\\" End of the tools' names.", roffNames},
};

}  // namespace

int main(int argc, char** argv) {
  return cli::documentsMain(argc, argv, kDocuments, "the list of tools", "calculator/tool_table.cpp");
}
