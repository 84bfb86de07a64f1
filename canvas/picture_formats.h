// The formats a picture is saved in, one row each: the ending of a file's name that picks
// the format, the format's name for people, and its writer. A new format is a row here and
// its writer in export.cpp; the option's help, the messages and the tests are made from the
// rows, and a row without a writer does not build.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace picture {

// Makes a file's bytes from the canvas's current picture. On failure returns false and sets
// error to one line for a person.
using Writer = bool (*)(std::string& bytes, std::string& error);

// The writers (export.cpp): PNG is the window's picture pixel for pixel, SVG and PDF are
// vector pictures of the same shapes.
bool writePng(std::string& bytes, std::string& error);
bool writeSvg(std::string& bytes, std::string& error);
bool writePdf(std::string& bytes, std::string& error);

struct Format {
  // Only at compile time, and only with a writer and an ending that begins with a dot. (A
  // writer's address is not compared with null here: a sanitized build cannot do that at
  // compile time. A row without a writer, or with nullptr, meets no constructor.)
  consteval Format(std::string_view extension, std::string_view name, Writer write)
      : extension(extension), name(name), write(write) {
    if (extension.size() < 2 || extension.front() != '.' || name.empty())
      throw "a picture format needs an ending such as \".png\", a name and a writer";
  }
  Format(std::string_view, std::string_view, std::nullptr_t) = delete;
  std::string_view extension;  // with its dot, in lower case; a name's ending matches in any case
  std::string_view name;       // as the help names the format
  Writer write;
};

// What the window's S key saves.
inline constexpr Format kPng{".png", "PNG", writePng};
// Every format, in the order the help lists them.
inline constexpr Format kFormats[] = {
    kPng,
    {".svg", "SVG", writeSvg},
    {".pdf", "PDF", writePdf},
};

// The format that a file's name picks by its ending, in any case; nullptr where none does.
const Format* formatOf(std::string_view path);

// The formats' names or endings as a list, joined by ", " but for the last two, which
// `last` joins: list(&Format::name, " or ") is "PNG, SVG or PDF".
std::string list(std::string_view Format::*field, std::string_view last);

}  // namespace picture
